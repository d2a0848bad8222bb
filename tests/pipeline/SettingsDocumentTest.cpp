/*
 * Checks the JSON form of the settings in both directions: decoding text into values plus a set of
 * unreadable keys, and encoding values in an indented or a compact layout. The decoding tests feed
 * in handwritten JSON, because the numbers of interest lie beyond what a double can hold and could
 * not come from encoding one. The round-trip test encodes one shared sample, compares the text
 * with what the JSON library itself would write, and decodes it again. The remaining tests cover
 * the string array type and the size count, which must match the encoded length but may stop
 * early.
 */
#include "kvip/platform/SettingsDocument.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace kvip {
namespace {

// Splices raw members into a version 1 document, so callers write the quotes and the commas
// between entries themselves.
std::optional<SettingsDocumentContents> decode(const std::string& values) {
    return decodeSettingsDocument(
        QByteArray::fromStdString(R"({"version": 1, "values": {)" + values + "}}"));
}

// What one stored double reads as: its value, or none when it is unreadable.
struct NumberCase {
    // Kept as raw JSON text, since a C++ double would already have lost the digits and exponent
    // under test.
    std::string text;
    std::optional<double> value;
};

class SettingsDocumentNumber : public ::testing::TestWithParam<NumberCase> {};

// A number the parser turns into an infinity would end the whole parse: it must spoil only
// its own key, and a number just within the range must still be read.
TEST_P(SettingsDocumentNumber, beyondTheRangeOfADoubleSpoilsOnlyItsKey) {
    // The tested key sits between two good ones, which shows that decoding both reached it intact
    // and carried on past it.
    const auto contents = decode(R"("before": {"bool": true}, "x": {"double": )" + GetParam().text +
                                 R"(}, "y": {"string": "after"})");
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->values.at("before"), DefaultsValue(true));
    EXPECT_EQ(contents->values.at("y"), DefaultsValue(std::string("after")));
    const auto found = contents->values.find("x");
    if (!GetParam().value) {
        // An unreadable key must be missing from the values and also be reported, so that it can
        // be told apart from one that was never stored.
        EXPECT_EQ(found, contents->values.end());
        EXPECT_TRUE(contents->unreadableKeys.contains("x"));
        return;
    }
    ASSERT_NE(found, contents->values.end());
    EXPECT_EQ(std::get<double>(found->second), *GetParam().value);
}

constexpr double largest = std::numeric_limits<double>::max();

// `lead`, `zeros` zeros, `tail`: built by appending (GCC 12 at -O3 warns falsely about
// "lead" + std::string(…)).
std::string digits(const char* lead, std::size_t zeros, const char* tail = "") {
    std::string text(lead);
    text.append(zeros, '0');
    text.append(tail);
    return text;
}

// Neither the exponent nor the digit count decides by itself: 0.01e311 is 1e309 and too large,
// while 0.1e309 is 1e308 and fits. At the edge, 1.7976931348623157e308 reads as the largest
// double, but the same number ending in 59 would round to infinity. Some exponents are too long
// even for a 64-bit integer. Numbers too small for a double read as 0, and a zero with a huge
// exponent is still 0.
INSTANTIATE_TEST_SUITE_P(
    Range, SettingsDocumentNumber,
    ::testing::Values(NumberCase{"1e999999", std::nullopt}, NumberCase{"-1E+400", std::nullopt},
                      NumberCase{"1e309", std::nullopt}, NumberCase{"0.01e311", std::nullopt},
                      NumberCase{digits("1", 400), std::nullopt},
                      NumberCase{digits("-1", 309, ".5"), std::nullopt},
                      NumberCase{"1.7976931348623159e308", std::nullopt},
                      NumberCase{"1e99999999999999999999999999", std::nullopt},
                      NumberCase{"1e993333333333333399", std::nullopt},
                      NumberCase{"1e-993333333333333399", 0.0},
                      NumberCase{"1.7976931348623157e308", largest},
                      NumberCase{"-17976931348623157e292", -largest},
                      NumberCase{digits("1", 308), 1e308}, NumberCase{"1e308", 1e308},
                      NumberCase{"0.1e309", 1e308}, NumberCase{digits("1", 400, "e-400"), 1.0},
                      NumberCase{"0e999999", 0.0}, NumberCase{"1e-999999", 0.0},
                      NumberCase{"123456789012345678901234567890", 1.2345678901234568e29},
                      NumberCase{"-0.5", -0.5}));

// The whole top-level key is lost however deep the number lies, even when a valid member such as
// `"bool": true` stands beside it. Only "kept" may survive, and exactly one key is reported.
TEST(SettingsDocumentTest, aNumberBeyondRangeIsUnreadableWhereverItIs) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a future key", R"("someFutureKey": {"double": 1e999999})"},
        {"an integer", R"("x": {"integer": -1e400})"},
        {"an element of a string array", R"("x": {"stringArray": ["a", 1e999, "b"]})"},
        {"deep in a value of the wrong shape", R"("x": {"string": [[{"n": 1e999}]]})"},
        {"a second member", R"("x": {"bool": true, "future": 1e999})"},
    };
    for (const auto& [where, entry] : cases) {
        SCOPED_TRACE(where);
        const auto contents = decode(entry + R"(, "kept": {"integer": 7})");
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->values.size(), 1u);
        EXPECT_EQ(contents->values.at("kept"), DefaultsValue(std::int64_t{7}));
        EXPECT_EQ(contents->unreadableKeys.size(), 1u);
    }
}

// Text that only looks like such a number is text; a document whose version is one is none.
TEST(SettingsDocumentTest, numbersInStringsAndKeysAreText) {
    // The value of "q" holds an escaped quote and ends in an escaped backslash, so finding where a
    // string stops takes correct handling of escapes. A mistake there would treat text as numbers
    // or numbers as text. "n" also shows that a double written without a fraction, 2, reads as
    // 2.0.
    const auto contents = decode(R"("1e999": {"string": "1e999"}, "q": {"string": "\"1e999\\"}, )"
                                 R"("s": {"stringArray": ["\\", "-1e400"]}, "n": {"double": 2})");
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->unreadableKeys.empty());
    EXPECT_EQ(contents->values.at("1e999"), DefaultsValue(std::string("1e999")));
    EXPECT_EQ(contents->values.at("q"), DefaultsValue(std::string("\"1e999\\")));
    EXPECT_EQ(contents->values.at("s"), DefaultsValue(std::vector<std::string>{"\\", "-1e400"}));
    EXPECT_EQ(contents->values.at("n"), DefaultsValue(2.0));
    EXPECT_FALSE(decodeSettingsDocument(R"({"version": 1e999, "values": {}})"));
}

const SettingsValues& sampleValues() {
    // The entries include awkward values: NaN, which JSON has no number for, and bytes that are
    // not valid UTF-8. The explicit length 2 keeps the zero byte, at which a plain C string would
    // end. An empty array and an empty string inside an array must also survive.
    static const SettingsValues values{
        {"bool", true},
        {"integer", std::int64_t{-7}},
        {"double", 0.1},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"text", std::string("Æble \"x\"\n")},
        {"actions", Data{R"([{"modifier":"none"}])"}},
        {"bytes", Data{std::string("\xff\x00", 2)}},
        {"noStrings", std::vector<std::string>{}},
        {"strings", std::vector<std::string>{"a", "", "ø"}},
    };
    return values;
}

// Both layouts hold the same values, laid out as JSON tools lay out the whole document: with
// an indent of two spaces, or none.
TEST(SettingsDocumentTest, bothLayoutsReadBackAsTheValues) {
    for (const auto layout : {SettingsLayout::indented, SettingsLayout::compact}) {
        const QByteArray text = encodeSettingsDocument(sampleValues(), layout);
        // Parsing the text and dumping it again must reproduce it byte for byte, plus a final
        // newline. The library sorts object keys by default, so this fixes the key order as well
        // as the spacing.
        const auto tree = nlohmann::json::parse(text.toStdString());
        EXPECT_EQ(text.toStdString(),
                  tree.dump(layout == SettingsLayout::indented ? 2 : -1) + "\n");
        const auto contents = decodeSettingsDocument(text);
        ASSERT_TRUE(contents);
        EXPECT_TRUE(contents->unreadableKeys.empty());
        ASSERT_EQ(contents->values.size(), sampleValues().size());
        for (const auto& [key, value] : sampleValues()) {
            // NaN never equals itself, so it is left out here and tested with `isnan` below.
            if (key != "nan") {
                EXPECT_EQ(contents->values.at(key), value) << key;
            }
        }
        EXPECT_TRUE(std::isnan(std::get<double>(contents->values.at("nan"))));
        // The limit, 1048576 bytes, is far above the sample's size, so the count must be exact
        // here.
        EXPECT_EQ(settingsDocumentSize(sampleValues(), layout, 1u << 20),
                  static_cast<std::uint64_t>(text.size()));
    }
    EXPECT_EQ(encodeSettingsDocument({}, SettingsLayout::compact),
              "{\"values\":{},\"version\":1}\n");
}

// Kept end to end, the strings still keep their bounds.
TEST(SettingsDocumentTest, aStringArrayKeepsItsStringsApart) {
    // Joined together these give just "abc", so the two empty strings exist only through the
    // recorded bounds.
    const std::vector<std::string> strings{"ab", "", "c", ""};
    const StringArray array(strings);
    EXPECT_EQ(array.size(), 4u);
    EXPECT_EQ(array[0], "ab");
    EXPECT_EQ(array[3], "");
    EXPECT_EQ(array.strings(), strings);
    // Both sides join to the same characters, so equality has to compare the bounds too. Likewise,
    // one empty string differs from no strings.
    EXPECT_NE(StringArray({"ab"}), StringArray({"a", "b"}));
    EXPECT_NE(StringArray({""}), StringArray());
    EXPECT_EQ(StringArray(std::vector<std::string>{}), StringArray());
    // Appending to the copy must leave the source with its four strings.
    StringArray copy = array;
    copy.push_back("d");
    EXPECT_EQ(array.size(), 4u);
    EXPECT_EQ(copy.strings().back(), "d");
}

// Counting a document far larger than asked for stops soon after the size asked for.
TEST(SettingsDocumentTest, countingStopsPastTheSizeAskedFor) {
    // Each element takes 16 bytes in compact form, 13 letters plus two quotes and a comma, so the
    // array alone comes to about 16 MB.
    const SettingsValues large{{"a", std::vector<std::string>(1'000'000, "org.gimp.GIMP")},
                               {"b", std::string(1'000'000, 'x')}};
    const auto counted = settingsDocumentSize(large, SettingsLayout::compact, 1000);
    EXPECT_GT(counted, 1000u);
    // The count may overshoot the limit by less than 128 KiB, so any result from 1001 to 132071
    // passes. Callers can rely on it only to tell that the limit was exceeded, not for the true
    // size.
    EXPECT_LT(counted, 1000u + 128 * 1024);
}

} // namespace
} // namespace kvip
