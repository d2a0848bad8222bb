/*
 * Feeds generated pointer traces to replayTrace and compares the text it writes and the number of
 * shakes it returns. wave builds a steady zig-zag and withEventAt puts one other event into it, so
 * a case shows what that event does to a gesture already under way. The last test checks
 * formatNumber by itself.
 */
#include "Replay.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace kvip::replay {
namespace {

// Strokes of 200 points every 125 ms (ticks of 1/128 s) from time 10: the default engine
// completes a shake at tick 65, at x = 12.5.
std::vector<TraceRow> wave(int fromTick, int toTick) {
    std::vector<TraceRow> rows;
    for (int k = fromTick; k <= toTick; ++k) {
        const int phase = k % 32;
        // Dividing by 128 is exact in binary, so the expected times can be written out in full:
        // tick 65 is 10 + 65 / 128 = 10.5078125.
        rows.push_back(
            {10 + k / 128.0, 12.5 * (phase <= 16 ? phase : 32 - phase), 400.0, PointerEvent::move});
    }
    return rows;
}

std::vector<TraceRow> withEventAt(std::vector<TraceRow> rows, int tick, PointerEvent event) {
    // The tick serves as an index, which holds only for rows that start at tick 0. The event goes
    // in ahead of the row with the same time.
    rows.insert(rows.begin() + tick, {rows[static_cast<std::size_t>(tick)].time, 0, 0, event});
    return rows;
}

struct RuleCase {
    const char* name;
    std::vector<TraceRow> rows;
    std::string output;
};

class MonitorRulesTest : public testing::TestWithParam<RuleCase> {};

TEST_P(MonitorRulesTest, AppliesTheResetRules) {
    std::ostringstream out;
    ReplaySettings settings;
    settings.timeWindow = 1.0;
    const auto shakes = replayTrace(GetParam().rows, "t.csv", settings, out);
    EXPECT_EQ(out.str(), GetParam().output);
    EXPECT_EQ(shakes, GetParam().output.empty() ? 0 : 1);
}

// After a reset at tick 40 just the turns at ticks 48 and 64 are left before tick 70, too few for
// a shake.
INSTANTIATE_TEST_SUITE_P(
    Events, MonitorRulesTest,
    testing::Values(RuleCase{"movesFeed", wave(0, 70), "shake t.csv 10.5078125 12.5\n"},
                    RuleCase{"releaseIsNotObserved", withEventAt(wave(0, 70), 40, PointerEvent::up),
                             "shake t.csv 10.5078125 12.5\n"},
                    RuleCase{"pressResets", withEventAt(wave(0, 70), 40, PointerEvent::down), ""},
                    RuleCase{"scrollResets", withEventAt(wave(0, 70), 40, PointerEvent::scroll),
                             ""},
                    RuleCase{"dragResets", withEventAt(wave(0, 70), 40, PointerEvent::drag), ""}),
    [](const auto& info) { return info.param.name; });

TEST(ReplayTest, ReportsEveryChangeOfProgress) {
    std::ostringstream out;
    ReplaySettings settings;
    settings.timeWindow = 1.0;
    settings.reportProgress = true;
    replayTrace(wave(0, 70), "a.csv", settings, out);
    replayTrace(withEventAt(wave(0, 45), 40, PointerEvent::down), "b.csv", settings, out);
    // The turn at tick 48 leaves progress at 2 and so gives no line. The second trace starts again
    // from 0, although it shares the settings and the stream.
    EXPECT_EQ(out.str(), "progress a.csv 10.1328125 1\n"
                         "progress a.csv 10.2578125 2\n"
                         "progress a.csv 10.5078125 0\n"
                         "shake a.csv 10.5078125 12.5\n"
                         "progress b.csv 10.1328125 1\n"
                         "progress b.csv 10.2578125 2\n"
                         "progress b.csv 10.3125 0\n");
}

TEST(ReplayTest, ThresholdsComeFromTheSettings) {
    std::ostringstream out;
    ReplaySettings settings;
    settings.parameters = {201.0, 1.2}; // longer than the strokes
    EXPECT_EQ(replayTrace(wave(0, 200), "t.csv", settings, out), 0);
    // The distance is back below the 200 points of a stroke, so that it no longer rules out a
    // shake.
    settings.parameters = {100.0, 1.2};
    settings.timeWindow = 0.3; // three reversals never fit
    EXPECT_EQ(replayTrace(wave(0, 200), "t.csv", settings, out), 0);
}

TEST(ReplayTest, NumbersReadBackExactly) {
    for (const double value : {0.1, 8316.1167, -0.0, 1e300, 187.5, 1.0 / 3.0})
        EXPECT_EQ(std::stod(formatNumber(value)), value) << formatNumber(value);
    // Whole numbers are written without a decimal point.
    EXPECT_EQ(formatNumber(865.0), "865");
}

} // namespace
} // namespace kvip::replay
