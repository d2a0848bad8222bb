// The forms of what the KWin script sends: what is taken, and what is refused whole.

#include "ScriptWire.hpp"

#include <gtest/gtest.h>

namespace kvip::kwin {
namespace {

TEST(ScriptWire, SamplesAreWholeTriplesOfIntegers) {
    // An empty array is a valid message with no samples, so the result holds an empty vector and
    // is not nullopt.
    EXPECT_EQ(samplesOfWire("[]"), std::vector<ScriptSample>{});
    EXPECT_EQ(samplesOfWire("[1,2,3,-4,5,0]"), (std::vector<ScriptSample>{{1, 2, 3}, {-4, 5, 0}}));
    // The third number may be 0 but not negative, while the first may be negative. One bad or
    // left-over value refuses the whole message: in [1,2,3,4] the good triple 1,2,3 is lost too.
    // 1e10 is refused although its value is whole.
    for (const char* refused : {"", "{}", "[1,2]", "[1,2,3,4]", "[1.5,2,3]", "[1,2,-1]",
                                "[\"1\",2,3]", "[1,2,null]", "[1e10,2,3]", "[1,2,3", "x"})
        EXPECT_FALSE(samplesOfWire(QString::fromLatin1(refused))) << refused;
}

TEST(ScriptWire, AnswersCarryTheirSerial) {
    // A pid of 0 and an empty app are taken as they stand; only a missing key is refused, as
    // below.
    const auto list = windowListOfWire(
        R"({"serial": 7, "windows": [{"pid": 12, "app": "org.kde.konsole"}, {"pid": 0, "app": ""}]})");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->serial, 7u);
    EXPECT_EQ(list->windows, (std::vector<ScriptWindow>{{12, "org.kde.konsole"}, {0, ""}}));
    const auto outcome = activationOfWire(R"({"serial": 3, "activated": true})");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->serial, 3u);
    EXPECT_TRUE(outcome->activated);
    EXPECT_EQ(scriptVersionOfWire(R"({"version": 1})"), 1u);

    // One window without its app, or one that is no object, refuses the list with its serial.
    for (const char* refused :
         {R"({"windows": []})", R"({"serial": -1, "windows": []})", R"({"serial": 1})",
          R"({"serial": 1, "windows": [{"pid": 1}]})", R"({"serial": 1, "windows": [3]})",
          R"({"serial": 1.5, "windows": []})", "[]"})
        EXPECT_FALSE(windowListOfWire(QString::fromLatin1(refused))) << refused;
    // The number 1 does not pass for true.
    for (const char* refused :
         {R"({"serial": 3})", R"({"serial": 3, "activated": 1})", R"({"activated": true})", "true"})
        EXPECT_FALSE(activationOfWire(QString::fromLatin1(refused))) << refused;
    for (const char* refused : {R"({"version": "1"})", "{}", "1"})
        EXPECT_FALSE(scriptVersionOfWire(QString::fromLatin1(refused))) << refused;
}

} // namespace
} // namespace kvip::kwin
