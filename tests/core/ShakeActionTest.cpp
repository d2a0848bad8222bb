/*
 * Pins the stored form of shake actions: the modifier names, the JSON written for a list, and
 * which texts read back as a list. Reading is all or nothing, so one unreadable record makes the
 * whole list unreadable, while unknown members are passed over. Single records are wrapped in a
 * list by a helper and go through the same reader as real lists, and one test takes the separate
 * route for values that are already parsed. The suffix rule for app IDs is checked both alone and
 * as it acts during reading.
 */
#include "kvip/core/ShakeAction.hpp"

#include "kvip/core/AppID.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace kvip {
namespace {

using Modifier = ShakeAction::Modifier;

// Reads one record by making it the sole element of a list. An empty result means that the list
// was refused, which is how a bad record shows itself.
std::optional<ShakeAction> readRecord(const std::string& text) {
    const auto list = decodeActions("[" + text + "]");
    if (!list)
        return std::nullopt;
    // Has to be the non-fatal check, since the fatal form returns without a value and cannot be
    // used in a function that returns something.
    EXPECT_EQ(list->size(), 1u);
    return list->front();
}

TEST(ModifierTest, CasesHaveTheirNamesInOnScreenOrder) {
    struct Expected {
        Modifier modifier;
        std::string_view raw, title, symbol;
    };
    // The row order is part of the expectation, because the loop uses the row number as the index
    // into allCases.
    const Expected table[] = {{Modifier::none, "none", "Ingen", ""},
                              {Modifier::option, "option", "⌥ Option", "⌥"},
                              {Modifier::command, "command", "⌘ Command", "⌘"},
                              {Modifier::control, "control", "⌃ Control", "⌃"}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& e = table[i];
        EXPECT_EQ(ShakeAction::allCases[i], e.modifier);
        EXPECT_EQ(rawValue(e.modifier), e.raw);
        EXPECT_EQ(title(e.modifier), e.title);
        EXPECT_EQ(symbol(e.modifier), e.symbol);
        EXPECT_EQ(modifierFromRawValue(e.raw), e.modifier);
    }
    // The table compares against symbols typed in the source, where a look-alike would go
    // unnoticed. The bytes fix the exact code points.
    EXPECT_EQ(symbol(Modifier::option), "\xE2\x8C\xA5");  // U+2325
    EXPECT_EQ(symbol(Modifier::command), "\xE2\x8C\x98"); // U+2318
    EXPECT_EQ(symbol(Modifier::control), "\xE2\x8C\x83"); // U+2303
}

// Neither case nor surrounding space is forgiven, and other spellings such as "cmd" are not
// accepted.
TEST(ModifierTest, RawValuesMatchExactly) {
    for (const char* raw : {"Option", "OPTION", "option ", "", "shift", "cmd"})
        EXPECT_EQ(modifierFromRawValue(raw), std::nullopt) << raw;
    // The explicit length of 5 keeps the null character in the view. Without it the view would end
    // at "none", which is a valid name.
    EXPECT_EQ(modifierFromRawValue(std::string_view("none\0", 5)), std::nullopt);
}

// Each unequal pair changes one field, so leaving a field out of the comparison would make one of
// them fail. The app differs just in the case of one letter.
TEST(ShakeActionTest, EqualityComparesEveryField) {
    const ShakeAction a{Modifier::option, 46, "com.apple.Notes"};
    EXPECT_EQ(a, (ShakeAction{Modifier::option, 46, "com.apple.Notes"}));
    EXPECT_NE(a, (ShakeAction{Modifier::option, 46, "com.apple.notes"}));
    EXPECT_NE(a, (ShakeAction{Modifier::option, 46, std::nullopt}));
    EXPECT_NE(a, (ShakeAction{Modifier::option, std::nullopt, "com.apple.Notes"}));
    EXPECT_NE(a, (ShakeAction{Modifier::command, 46, "com.apple.Notes"}));
    EXPECT_EQ((ShakeAction{Modifier::none}), (ShakeAction{Modifier::none}));
}

// A missing key code or app is left out of the output and not written as null.
TEST(ShakeActionTest, WritesOnlyPresentMembers) {
    EXPECT_EQ(encodeActions({ShakeAction{Modifier::option}}), R"([{"modifier":"option"}])");
    EXPECT_EQ(toJson(ShakeAction{Modifier::option}), nlohmann::json({{"modifier", "option"}}));
    // Compares parsed values, so the order of the members does not matter here.
    EXPECT_EQ(toJson(ShakeAction{Modifier::option, 46, "com.apple.Notes"}),
              nlohmann::json::parse(
                  R"({"modifier":"option","keyCode":46,"bundleID":"com.apple.Notes"})"));
    EXPECT_EQ(encodeActions({}), "[]");
    // Key code 0 is a real key and has to be kept apart from no key. None of the inputs contains a
    // space, so any space found in the text would be formatting.
    const auto text = encodeActions(
        {{Modifier::none, std::nullopt, "com.openai.chat"}, {Modifier::control, 0, std::nullopt}});
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

// Covers the empty list, both ends of the key code range (0 and 65535), letters outside ASCII, and
// quotes and a backslash that need escaping.
TEST(ShakeActionTest, ListsSurviveARoundTrip) {
    const std::vector<std::vector<ShakeAction>> lists = {
        {},
        {{Modifier::none, std::nullopt, "com.openai.chat"},
         {Modifier::option, 46, "com.apple.Notes"},
         {Modifier::command}},
        {{Modifier::control, 65535, "org.example.Æblegrød \"quoted\"\\"}, {Modifier::none, 0}},
    };
    for (const auto& list : lists)
        EXPECT_EQ(decodeActions(encodeActions(list)), list) << encodeActions(list);
}

// The stray byte comes back as U+FFFD, bytes EF BF BD, and the text before it is kept. Such an
// action therefore does not survive a round trip unchanged.
TEST(ShakeActionTest, WritingNeverThrowsOnBrokenText) {
    const auto text = encodeActions({{Modifier::none, std::nullopt, std::string("bad\xFF")}});
    EXPECT_EQ(decodeActions(text),
              (std::vector<ShakeAction>{{Modifier::none, std::nullopt, "bad\xEF\xBF\xBD"}}));
}

struct ReadableCase {
    const char* text;
    ShakeAction action;
};

class ReadableRecordTest : public testing::TestWithParam<ReadableCase> {};

TEST_P(ReadableRecordTest, Reads) {
    EXPECT_EQ(readRecord(GetParam().text), GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ReadableRecordTest,
    testing::Values(
        ReadableCase{R"({"modifier":"none","bundleID":"com.openai.chat"})",
                     {Modifier::none, std::nullopt, "com.openai.chat"}},
        ReadableCase{R"({"bundleID":"com.apple.Notes","keyCode":46,"modifier":"option"})",
                     {Modifier::option, 46, "com.apple.Notes"}},
        ReadableCase{R"({"modifier":"option"})", {Modifier::option}},
        ReadableCase{R"({"modifier":"none","keyCode":null,"bundleID":null})", {Modifier::none}},
        ReadableCase{R"({"modifier":"control","extra":[1,{"deep":true}],"name":"x"})",
                     {Modifier::control}},
        // A number beyond the range of a double spoils only its own member.
        ReadableCase{R"({"modifier":"control","future":1e999999,"more":[-1E+400,2]})",
                     {Modifier::control}},
        ReadableCase{R"({"modifier":"command","keyCode":0})", {Modifier::command, 0}},
        ReadableCase{R"({"modifier":"command","keyCode":65535})", {Modifier::command, 65535}},
        ReadableCase{R"({"modifier":"command","keyCode":7.0})", {Modifier::command, 7}},
        ReadableCase{R"({"modifier":"command","keyCode":1e2})", {Modifier::command, 100}},
        ReadableCase{R"({"modifier":"command","keyCode":0.7E+1})", {Modifier::command, 7}},
        ReadableCase{R"({"modifier":"command","keyCode":700e-2})", {Modifier::command, 7}},
        ReadableCase{R"({"modifier":"command","keyCode":6.5535e4})", {Modifier::command, 65535}},
        ReadableCase{R"({"modifier":"command","keyCode":-0.0})", {Modifier::command, 0}},
        ReadableCase{R"({"modifier":"none","bundleID":""})", {Modifier::none, std::nullopt, ""}},
        ReadableCase{R"({"modifier":"none","modifier":"option"})", {Modifier::option}},
        ReadableCase{R"({"modifier":"none","bundleID":"org.gnome.Terminal.desktop"})",
                     {Modifier::none, std::nullopt, "org.gnome.Terminal"}}));

// The desktop-file ID written as its file name is the same ID; nothing else is changed.
TEST(AppIDTest, TheDesktopSuffixIsDroppedOnce) {
    // One suffix goes, so "gimp.desktop.desktop" keeps the inner one. ".desktop" alone is left as
    // it is, since removing it would leave an empty ID, and "x.Desktop" is kept because the match
    // is case-sensitive.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"org.gnome.Terminal.desktop", "org.gnome.Terminal"},
        {"org.gnome.Terminal", "org.gnome.Terminal"},
        {"gimp.desktop.desktop", "gimp.desktop"},
        {".desktop", ".desktop"},
        {"x.Desktop", "x.Desktop"},
        {"desktop", "desktop"},
        {"", ""},
    };
    for (const auto& [written, id] : cases)
        EXPECT_EQ(canonicalAppID(written), id) << written;
}

class UnreadableRecordTest : public testing::TestWithParam<const char*> {};

// The bad record is tried alone and then between two good ones, so that skipping it and returning
// its neighbours would also be noticed.
TEST_P(UnreadableRecordTest, SpoilsTheList) {
    EXPECT_EQ(readRecord(GetParam()), std::nullopt);
    // For the record {} this builds [{"modifier":"none"},{},{"modifier":"option"}].
    const std::string list =
        std::string(R"([{"modifier":"none"},)") + GetParam() + R"(,{"modifier":"option"}])";
    EXPECT_EQ(decodeActions(list), std::nullopt);
}

// Several key codes would pass if they were first squeezed into a machine type: as doubles
// 7.00000000000000000001 becomes 7 and 1e-400 becomes 0, and 18446744073709551616 is 2^64, which
// wraps to 0 in 64 bits. 65536 is the first value above the range. The modifier is required and,
// unlike the other members, may not be null. 1e999999 is refused here because it stands in the key
// code, whereas an unknown member may hold it.
INSTANTIATE_TEST_SUITE_P(
    Records, UnreadableRecordTest,
    testing::Values(
        R"({"modifier":"Option"})", R"({"modifier":"OPTION"})", R"({"modifier":"shift"})",
        R"({"modifier":""})", R"({})", R"({"bundleID":"com.apple.Notes"})", R"({"modifier":null})",
        R"({"modifier":1})", R"({"modifier":["option"]})",
        R"({"modifier":"option","keyCode":70000})", R"({"modifier":"option","keyCode":65536})",
        R"({"modifier":"option","keyCode":-1})", R"({"modifier":"option","keyCode":7.5})",
        R"({"modifier":"option","keyCode":7.00000000000000000001})",
        R"({"modifier":"option","keyCode":1e-400})", R"({"modifier":"option","keyCode":1e999999})",
        R"({"modifier":"option","keyCode":"7"})", R"({"modifier":"option","keyCode":true})",
        R"({"modifier":"option","keyCode":18446744073709551616})",
        R"({"modifier":"option","bundleID":5})", R"({"modifier":"option","bundleID":["a"]})",
        R"("option")", R"(null)", R"([{"modifier":"option"}])"));

TEST(ShakeActionTest, PlainJsonValuesFollowTheSameRules) {
    // The store may hand over a value parsed elsewhere, where 7.0 is a floating-point number.
    const auto read = [](const char* text) { return actionFromJson(nlohmann::json::parse(text)); };
    EXPECT_EQ(read(R"({"modifier":"option","keyCode":7.0})"), (ShakeAction{Modifier::option, 7}));
    EXPECT_EQ(read(R"({"modifier":"option","keyCode":1e2})"), (ShakeAction{Modifier::option, 100}));
    EXPECT_EQ(read(R"({"modifier":"option","keyCode":7.5})"), std::nullopt);
    // Fits a double but is far above 65535. Converting such a double to an integer type is
    // undefined in C++, so the range has to be settled before any conversion.
    EXPECT_EQ(read(R"({"modifier":"option","keyCode":1e300})"), std::nullopt);
}

// Includes a lone record without its list, text after the closing bracket, a trailing comma and a
// string that merely contains "[]". An invalid UTF-8 byte spoils the document even inside a member
// that is otherwise ignored.
TEST(ActionListTest, DocumentsThatAreNoListAreUnreadable) {
    for (const std::string text :
         {"", " ", "{}", R"({"modifier":"none"})", "[", "[{]", R"([{"modifier":"none"}] x)",
          R"([{"modifier":"none"},])", "[1e400]", "[{\"modifier\":\"none\",\"x\":\"\xFF\"}]",
          "null", "\"[]\""})
        EXPECT_EQ(decodeActions(text), std::nullopt) << text;
    // Space around and inside the brackets is allowed. The result is an empty list, which is
    // distinct from the empty optional of an unreadable text.
    EXPECT_EQ(decodeActions(" [ ] \n"), std::vector<ShakeAction>{});
}

// A reader that called itself for each bracket could run out of stack at this depth. Both the
// balanced text and the one that is never closed must instead give an empty result.
TEST(ActionListTest, DeepNestingFailsCleanly) {
    const std::size_t depth = 200000;
    EXPECT_EQ(decodeActions(std::string(depth, '[') + std::string(depth, ']')), std::nullopt);
    const std::string hostileMember = R"([{"modifier":"none","x":)" + std::string(depth, '[');
    EXPECT_EQ(decodeActions(hostileMember), std::nullopt);
    // Moderate nesting in an ignored member is still read.
    const std::string nested = std::string(20, '[') + std::string(20, ']');
    // With 20 levels the member is skipped like any other unknown one, so the depth limit does not
    // affect ordinary nesting.
    EXPECT_EQ(decodeActions(R"([{"modifier":"none","x":)" + nested + "}]"),
              (std::vector<ShakeAction>{{Modifier::none}}));
}

} // namespace
} // namespace kvip
