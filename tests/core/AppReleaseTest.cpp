/*
 * Pins how a release description is read from JSON, written back, checked for sanity and compared
 * with an installed version. Decoding is about form alone: a document can decode into a release
 * that the validity rules then reject, so the two are tested in separate tables. The order of
 * releases rests on a numeric string comparison, which has its own table before the one for newer
 * releases. The small builders at the top and between the tables fill in the fields a case does
 * not care about.
 */
#include "kvip/core/AppRelease.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace kvip {
namespace {

// The arguments are pasted in as raw JSON, so text must bring its own quotes, and a case can put
// null, a number or an array where a string belongs. The default for notes is a quoted empty
// string. For example, "1.2.3" in quotes, 7 and 13 give
// {"version":"1.2.3","build":7,"minimumMacOS":13,"notes":""}.
std::string feed(const std::string& version, const std::string& build,
                 const std::string& minimumMacOS, const std::string& notes = R"("")") {
    return R"({"version":)" + version + R"(,"build":)" + build + R"(,"minimumMacOS":)" +
           minimumMacOS + R"(,"notes":)" + notes + "}";
}

// Repeats the whole byte sequence, so a character of several bytes stays intact: 2000 times "æ" is
// 4000 bytes. Zero times gives an empty string.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// An empty release means that decoding must fail. There is no name field, so the cases are
// numbered in the test output.
struct DecodeCase {
    std::string text;
    std::optional<AppRelease> release;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, ReadsStrictly) {
    EXPECT_EQ(AppRelease::decode(GetParam().text), GetParam().release) << GetParam().text;
}

constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();

// Whole numbers may be written with a fraction or exponent, so 7.0 is 7 and 1.3e1 is 13, but the
// value must be exact. 9.223372036854775807e18 is the largest int64, which a double would round up
// to 2^63, and 7.00000000000000000001 must fail although a double would make it 7. Members may
// come in any order and unknown ones are skipped, even with a number as large as -1e999. Keys are
// case-sensitive and all four are required. The long runs of brackets check that deep nesting ends
// in a failure.
INSTANTIATE_TEST_SUITE_P(
    Documents, DecodeTest,
    testing::Values(
        DecodeCase{feed(R"("1.2.3")", "7", "13", R"("Rettelser")"),
                   AppRelease{"1.2.3", 7, 13, "Rettelser"}},
        DecodeCase{R"({"notes":"","minimumMacOS":14,"build":2,"version":"2.0.0","extra":{"a":[]}})",
                   AppRelease{"2.0.0", 2, 14, ""}},
        DecodeCase{R"({"notes":"","minimumMacOS":14,"build":2,"version":"2.0.0","next":-1e999})",
                   AppRelease{"2.0.0", 2, 14, ""}},
        DecodeCase{feed(R"("1.2.3")", "7.0", "1.3e1"), AppRelease{"1.2.3", 7, 13, ""}},
        DecodeCase{feed(R"("1.2.3")", "1e2", "13"), AppRelease{"1.2.3", 100, 13, ""}},
        DecodeCase{feed(R"("1.2.3")", "9223372036854775807", "-9223372036854775808"),
                   AppRelease{"1.2.3", int64Max, int64Min, ""}},
        DecodeCase{feed(R"("1.2.3")", "9.223372036854775807e18", "-92233720368547758.08e2"),
                   AppRelease{"1.2.3", int64Max, int64Min, ""}},
        DecodeCase{feed(R"("x")", "-3", "0"), AppRelease{"x", -3, 0, ""}}, // decodes; not valid
        // Failures: types, keys, ranges, shape of the document.
        DecodeCase{feed(R"("1.2.3")", "7.5", "13"), std::nullopt},
        DecodeCase{feed(R"("1.2.3")", "7.00000000000000000001", "13"), std::nullopt},
        DecodeCase{feed(R"("1.2.3")", "9223372036854775808", "13"), std::nullopt},
        DecodeCase{feed(R"("1.2.3")", "9223372036854775807.5", "13"), std::nullopt},
        DecodeCase{feed(R"("1.2.3")", "7", "-9223372036854775809"), std::nullopt},
        DecodeCase{feed(R"("1.2.3")", "1e19", "13"), std::nullopt},
        DecodeCase{feed(R"("1.2.3")", "1e400", "13"), std::nullopt},
        DecodeCase{feed(R"("1.2.3")", R"("7")", "13"), std::nullopt},
        DecodeCase{feed(R"("1.2.3")", "null", "13"), std::nullopt},
        DecodeCase{feed("123", "7", "13"), std::nullopt},
        DecodeCase{feed(R"("1.2.3")", "7", "13", "null"), std::nullopt},
        DecodeCase{feed(R"("1.2.3")", "7", "13", R"(["a"])"), std::nullopt},
        DecodeCase{R"({"version":"1.2.3","build":7,"minimumMacOS":13})", std::nullopt},
        DecodeCase{R"({"version":"1.2.3","build":7,"notes":""})", std::nullopt},
        DecodeCase{R"({"Version":"1.2.3","build":7,"minimumMacOS":13,"notes":""})", std::nullopt},
        DecodeCase{R"({"version":"1.2.3","build":7,"minimum_macos":13,"notes":""})", std::nullopt},
        DecodeCase{"[" + feed(R"("1.2.3")", "7", "13") + "]", std::nullopt},
        DecodeCase{R"("1.2.3")", std::nullopt}, DecodeCase{"", std::nullopt},
        DecodeCase{feed(R"("1.2.3")", "7", "13") + ",", std::nullopt},
        DecodeCase{feed(R"("1.2.3")", "07", "13"), std::nullopt},
        DecodeCase{feed("\"1.2.3\xC0\"", "7", "13"), std::nullopt},
        DecodeCase{std::string(100000, '{'), std::nullopt},
        DecodeCase{R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
                   std::nullopt}));

// The exact text pins more than the round trip does: keys in alphabetical order, no spaces,
// newline and quotes escaped, and characters outside ASCII written as they are.
TEST(AppReleaseTest, EncodesTheSameFourKeys) {
    const AppRelease release{"1.4.2", 42, 13, "Linje 1\nLinje 2 \"citat\" 🇩🇰"};
    const auto text = release.encode();
    EXPECT_EQ(AppRelease::decode(text), release);
    EXPECT_EQ(
        text,
        R"({"build":42,"minimumMacOS":13,"notes":"Linje 1\nLinje 2 \"citat\" 🇩🇰","version":"1.4.2"})");
    // Broken UTF-8 cannot be written as JSON; it is replaced rather than thrown.
    const AppRelease broken{"1.0.0", 1, 13, "\xFF"};
    // These three bytes are U+FFFD, the replacement character, in UTF-8.
    EXPECT_EQ(AppRelease::decode(broken.encode())->notes, "\xEF\xBF\xBD");
}

struct ValidityCase {
    const char* name;
    AppRelease release;
    bool valid;
};

class ValidityTest : public testing::TestWithParam<ValidityCase> {};

// Works on releases built directly, without decoding, so each rule can be broken alone.
TEST_P(ValidityTest, AppliesTheSanityRules) {
    EXPECT_EQ(GetParam().release.isValid(), GetParam().valid);
}

// The other fields are acceptable values, so the verdict depends on the version alone.
AppRelease withVersion(const char* version) {
    return {version, 7, 13, ""};
}
// Likewise isolates the notes. The string is taken by value and moved on, which avoids another
// copy of the long texts.
AppRelease withNotes(std::string notes) {
    return {"1.2.3", 7, 13, std::move(notes)};
}

// A version is three dot-separated runs of ASCII digits, each within int64, and leading zeros are
// allowed. The build must be at least 1 and the system at least 13. The limit of 2000 for notes
// counts characters as a reader sees them, not bytes or code points: a flag is two code points and
// 8 bytes, yet 2000 flags pass and 2001 fail. A carriage return with its line feed counts as one,
// so 2000 pairs pass and one more "x" is too much. Notes that are not valid UTF-8 are rejected.
INSTANTIATE_TEST_SUITE_P(
    Rules, ValidityTest,
    testing::Values(ValidityCase{"plain", withVersion("1.2.3"), true},
                    ValidityCase{"leadingZeros", withVersion("01.002.0"), true},
                    ValidityCase{"int64MaxPiece", withVersion("9223372036854775807.0.0"), true},
                    ValidityCase{"twoPieces", withVersion("1.2"), false},
                    ValidityCase{"fourPieces", withVersion("1.2.3.4"), false},
                    ValidityCase{"emptyPiece", withVersion("1..3"), false},
                    ValidityCase{"trailingDot", withVersion("1.2.3."), false},
                    ValidityCase{"leadingDot", withVersion(".1.2"), false},
                    ValidityCase{"empty", withVersion(""), false},
                    ValidityCase{"leadingV", withVersion("v1.2.3"), false},
                    ValidityCase{"trailingLetter", withVersion("1.2.3a"), false},
                    ValidityCase{"sign", withVersion("1.+2.3"), false},
                    ValidityCase{"minus", withVersion("1.-2.3"), false},
                    ValidityCase{"space", withVersion("1.2 .3"), false},
                    ValidityCase{"arabicIndicDigit", withVersion("1.2.\xD9\xA3"), false},
                    ValidityCase{"twentyDigitPiece", withVersion("1.2.12345678901234567890"),
                                 false},
                    ValidityCase{"int64MaxPlusOne", withVersion("9223372036854775808.0.0"), false},
                    ValidityCase{"buildZero", {"1.2.3", 0, 13, ""}, false},
                    ValidityCase{"buildNegative", {"1.2.3", -5, 13, ""}, false},
                    ValidityCase{"buildOne", {"1.2.3", 1, 13, ""}, true},
                    ValidityCase{"system12", {"1.2.3", 7, 12, ""}, false},
                    ValidityCase{"system13", {"1.2.3", 7, 13, ""}, true},
                    ValidityCase{"ascii2000", withNotes(std::string(2000, 'a')), true},
                    ValidityCase{"ascii2001", withNotes(std::string(2001, 'a')), false},
                    ValidityCase{"danish2000", withNotes(repeat("æ", 2000)), true},
                    ValidityCase{"danish2001", withNotes(repeat("ø", 2001)), false},
                    ValidityCase{"combining2000", withNotes(repeat("e\xCC\x81", 2000)), true},
                    ValidityCase{"flags2000", withNotes(repeat("🇩🇰", 2000)), true},
                    ValidityCase{"flags2001", withNotes(repeat("🇩🇰", 2001)), false},
                    ValidityCase{"family2000", withNotes(repeat("👨‍👩‍👧", 2000)), true},
                    ValidityCase{"crlf2000", withNotes(repeat("\r\n", 2000)), true},
                    ValidityCase{"crlf2001", withNotes(repeat("\r\n", 2000) + "x"), false},
                    ValidityCase{"invalidUtf8", withNotes("ok \xFF"), false},
                    ValidityCase{"truncatedUtf8", withNotes("\xE2\x8C"), false}),
    [](const auto& info) { return info.param.name; });

// The result is compared for equality, so it has to be exactly -1, 0 or 1 and not just have the
// right sign.
struct OrderCase {
    const char* a;
    const char* b;
    int order;
};

class NumericOrderTest : public testing::TestWithParam<OrderCase> {};

// Each pair is also compared the other way round, where the sign must flip and 0 stays 0.
TEST_P(NumericOrderTest, ComparesDigitRunsByValue) {
    const auto& c = GetParam();
    EXPECT_EQ(compareNumeric(c.a, c.b), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(compareNumeric(c.b, c.a), -c.order) << c.b << " vs " << c.a;
}

// In "1.10.0" against "1.9.9" the runs 10 and 9 are compared as numbers, so the first is greater.
// Leading zeros do not count, which makes "1.01" equal to "1.1". Runs may be longer than any
// built-in integer holds: two of 30 digits that differ in the last one are still told apart. When
// one text ends first it is the lesser, so "1.2" comes before "1.2.0". The names use the index
// because test names cannot contain dots.
INSTANTIATE_TEST_SUITE_P(
    Pairs, NumericOrderTest,
    testing::Values(OrderCase{"1.10.0", "1.9.9", 1}, OrderCase{"2.0.0", "2.0.0", 0},
                    OrderCase{"1.2", "1.10", -1}, OrderCase{"1.2", "1.2.0", -1},
                    OrderCase{"", "", 0}, OrderCase{"", "0", -1}, OrderCase{"1.01", "1.1", 0},
                    OrderCase{"1.010", "1.9", 1}, OrderCase{"0.0.0", "000.0.00", 0},
                    OrderCase{"1.123456789012345678901234567890",
                              "1.123456789012345678901234567891", -1},
                    OrderCase{"1.99999999999999999999999", "1.100000000000000000000000", -1},
                    OrderCase{"2.0.0", "10.0.0", -1}, OrderCase{"1.0a", "1.0b", -1},
                    OrderCase{"1.0", "1.0a", -1}, OrderCase{"1.a", "1.1", 1},
                    OrderCase{"a10", "a9", 1}, OrderCase{"Æ", "Z", 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The first version and build belong to the release on offer, the other two to what is installed.
struct NewerCase {
    const char* release;
    std::int64_t build;
    const char* installed;
    std::int64_t installedBuild;
    bool newer;
};

class NewerTest : public testing::TestWithParam<NewerCase> {};

TEST_P(NewerTest, VersionFirstThenBuild) {
    const auto& c = GetParam();
    // The minimum system and notes are the same for every case, so version and build alone vary.
    EXPECT_EQ((AppRelease{c.release, c.build, 13, ""}.isNewer(c.installed, c.installedBuild)),
              c.newer)
        << c.release << "(" << c.build << ") vs " << c.installed << "(" << c.installedBuild << ")";
}

// The build matters just when the versions compare equal: "1.10.0" build 1 beats "1.9.9" build
// 100, while "1.01.0" build 3 beats "1.1.0" build 2 because 01 and 1 are the same number. The same
// version and build is not newer. An empty installed version ranks below any digits, so "1.2.3" is
// newer than it.
INSTANTIATE_TEST_SUITE_P(Releases, NewerTest,
                         testing::Values(NewerCase{"1.10.0", 1, "1.9.9", 100, true},
                                         NewerCase{"2.0.0", 5, "2.0.0", 5, false},
                                         NewerCase{"2.0.0", 6, "2.0.0", 5, true},
                                         NewerCase{"2.0.0", 4, "2.0.0", 5, false},
                                         NewerCase{"1.9.9", 999, "1.10.0", 1, false},
                                         NewerCase{"1.0.0", 1, "0.0.0", 0, true},
                                         NewerCase{"1.01.0", 3, "1.1.0", 2, true},
                                         NewerCase{"1.01.0", 2, "1.1.0", 2, false},
                                         NewerCase{"1.2.3", 1, "", 0, true}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace kvip
