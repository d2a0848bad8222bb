/*
 * Checks parseTraceCsv, which turns a whole text into either all its rows or one error with a line
 * number. Two tables drive the tests: readable texts are compared with the expected rows,
 * unreadable ones with the exact line and message. A change of wording therefore fails here as
 * much as a change of the accepted format.
 */
#include "TraceCsv.hpp"

#include <gtest/gtest.h>

namespace kvip::replay {
namespace {

using Rows = std::vector<TraceRow>;

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct GoodCase {
    const char* name;
    std::string text;
    Rows rows;
};

class ReadableTraceTest : public testing::TestWithParam<GoodCase> {};

TEST_P(ReadableTraceTest, ReadsEveryRow) {
    const auto parsed = parseTraceCsv(GetParam().text);
    // The message is evaluated only when the check fails, so std::get does not throw for a trace
    // that was read.
    ASSERT_TRUE(std::holds_alternative<Rows>(parsed)) << std::get<TraceError>(parsed).message;
    EXPECT_EQ(std::get<Rows>(parsed), GetParam().rows);
}

// Blank lines, spaces and tabs around a field, a leading byte order mark and a missing final line
// break are accepted, and a header alone is a trace without rows. 3e2 reads as 300. The longest
// line is 10 bytes of row plus 4086 spaces, 4096 in all, so trailing spaces count towards the
// limit.
INSTANTIATE_TEST_SUITE_P(
    Traces, ReadableTraceTest,
    testing::Values(GoodCase{"headerOnly", "time,x,y,event\n", {}},
                    GoodCase{
                        "everyEvent",
                        "time,x,y,event\n1,2,3,move\n1.5,-2.25,3e2,down\n2,0,0,up\n2.5,1,1,scroll\n"
                        "3,4,4,drag\n",
                        {{1, 2, 3, PointerEvent::move},
                         {1.5, -2.25, 300, PointerEvent::down},
                         {2, 0, 0, PointerEvent::up},
                         {2.5, 1, 1, PointerEvent::scroll},
                         {3, 4, 4, PointerEvent::drag}}},
                    GoodCase{"crlfNoFinalNewline",
                             "time,x,y,event\r\n1,2,3,move\r\n4,5,6,up",
                             {{1, 2, 3, PointerEvent::move}, {4, 5, 6, PointerEvent::up}}},
                    GoodCase{"byteOrderMarkBlankLinesAndSpaces",
                             "\xEF\xBB\xBFtime, x, y, event\n\n 1 , 2 ,3,\tmove\n   \n",
                             {{1, 2, 3, PointerEvent::move}}},
                    GoodCase{"aLineOfTheLongestLength",
                             "time,x,y,event\n1,2,3,move" + std::string(4086, ' ') + "\n",
                             {{1, 2, 3, PointerEvent::move}}},
                    GoodCase{"timeGoingBackwardsIsKept",
                             "time,x,y,event\n5,0,0,move\n4,0,0,move\n",
                             {{5, 0, 0, PointerEvent::move}, {4, 0, 0, PointerEvent::move}}}),
    [](const auto& info) { return info.param.name; });

struct BadCase {
    const char* name;
    std::string text;
    TraceError error;
};

class UnreadableTraceTest : public testing::TestWithParam<BadCase> {};

// Good rows ahead of the fault are not returned: the result holds the error alone.
TEST_P(UnreadableTraceTest, NamesTheFirstFaultyLine) {
    const auto parsed = parseTraceCsv(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<TraceError>(parsed));
    EXPECT_EQ(std::get<TraceError>(parsed), GetParam().error);
}

const std::string head = "time,x,y,event\n";

INSTANTIATE_TEST_SUITE_P(
    Traces, UnreadableTraceTest,
    testing::Values(
        BadCase{"empty", "", {1, "missing the header \"time,x,y,event\""}},
        BadCase{"blankOnly", "\n \n", {1, "missing the header \"time,x,y,event\""}},
        BadCase{"noHeader", "1,2,3,move\n", {1, "expected the header \"time,x,y,event\""}},
        BadCase{"headerCase", "Time,X,Y,Event\n", {1, "expected the header \"time,x,y,event\""}},
        BadCase{
            "headerAfterBlank", "\ntime,x,event\n", {2, "expected the header \"time,x,y,event\""}},
        BadCase{"tooFewFields",
                head + "1,2,3,move\n1,2,3\n",
                {3, "expected 4 fields (time,x,y,event), found 3"}},
        BadCase{"tooManyFields",
                head + "1,2,3,move,extra\n",
                {2, "expected 4 fields (time,x,y,event), found 5"}},
        BadCase{"unknownEvent",
                head + "1,2,3,click\n",
                {2, "unknown event \"click\" (expected move, down, up, scroll or drag)"}},
        BadCase{"eventCase",
                head + "1,2,3,Move\n",
                {2, "unknown event \"Move\" (expected move, down, up, scroll or drag)"}},
        BadCase{"notANumber", head + "1,abc,3,move\n", {2, "x: \"abc\" is not a number"}},
        BadCase{"trailingGarbage", head + "1s,2,3,move\n", {2, "time: \"1s\" is not a number"}},
        BadCase{"emptyNumber", head + "1,2,,move\n", {2, "y: \"\" is not a number"}},
        BadCase{"nan", head + "nan,2,3,move\n", {2, "time: \"nan\" is not a finite number"}},
        BadCase{"infinity", head + "1,-inf,3,move\n", {2, "x: \"-inf\" is not a finite number"}},
        BadCase{"overflow", head + "1,2,1e999,move\n", {2, "y: \"1e999\" is not a finite number"}},
        // A trace may come from anyone: what it holds never reaches a terminal as control codes,
        // and a field of any length is quoted at a readable length.
        BadCase{"controlCodesAreEscaped",
                head + "1,2,3,\x1B]0;title\x07\x1B[2J\xC3\n",
                {2, "unknown event \"\\x1B]0;title\\x07\\x1B[2J\\xC3\" (expected move, down, up, "
                    "scroll or drag)"}},
        BadCase{"longFieldsAreCut",
                head + "1," + std::string(4000, '7') + "x,3,move\n",
                {2, "x: \"" + std::string(40, '7') + "...\" is not a number"}},
        // No row comes near this; a longer line is refused as it arrives, so that input without
        // line breaks (a device, a binary file) is never read to its end.
        BadCase{"lineTooLong",
                head + "1,2,3,move" + std::string(4087, ' ') + "\n",
                {2, "line longer than 4096 bytes"}},
        BadCase{"crlfLineNumbers",
                "time,x,y,event\r\n1,2,3,move\r\n\r\n1,2,3,jump\r\n",
                {4, "unknown event \"jump\" (expected move, down, up, scroll or drag)"}}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace kvip::replay
