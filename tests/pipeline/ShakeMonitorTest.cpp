/*
 * Drives a ShakeMonitor through fake pointer monitors and checks the exact sequence of its
 * callbacks. Events posted to the fake reach the handler that configure installed; the fixture
 * turns onProgress and onShake calls into entries of one list, and a test compares that list with
 * the reports it expects. turnOn has to come before wave, since nothing listens until monitoring
 * is on. Further tests cover configuration changes, a refused installation, destruction and
 * allocation.
 */
#include "pipeline/ShakeMonitor.hpp"

#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/platform/ModifierFlags.hpp"
#include "kvip/testsupport/AllocationCounter.hpp"

#include <gtest/gtest.h>
#include <variant>

namespace kvip {
namespace {

struct Progress {
    std::optional<Point> position;
    std::int64_t progress;
    bool completed;
    bool operator==(const Progress&) const = default;
};
struct Shake {
    std::uint64_t flags;
    bool operator==(const Shake&) const = default;
};
using Report = std::variant<Progress, Shake>;

// A reset reports no position, unlike progress falling back to 0 during movement, which carries
// the point.
const Progress idle{std::nullopt, 0, false};

PointerEvent moved(double x, double time, std::uint64_t flags = 0) {
    return PointerEvent{PointerEventType::mouseMoved, {x, 40}, time, flags};
}

// The worked example of the engine: 15 points every 10 ms, turning at 0 and 150, so reversals
// are seen at samples 11, 21, 31, 41 and 51, and sample 51 completes a shake.
double waveX(int sample) {
    // One period is 20 samples: sample 13 has phase 13 and gives (20 - 13) * 15 = 105, on the way
    // back from 150.
    int phase = sample % 20;
    return (phase <= 10 ? phase : 20 - phase) * 15.0;
}

class ShakeMonitorTest : public ::testing::Test {
protected:
    ShakeMonitorTest() {
        monitor.onProgress = [this](std::optional<Point> position, std::int64_t progress,
                                    bool completed) {
            reports.push_back(Progress{position, progress, completed});
        };
        monitor.onShake = [this](std::uint64_t flags) { reports.push_back(Shake{flags}); };
    }

    void turnOn() {
        monitor.configure(true, ShakeParameters::presets[1], 1.0);
        // Configuring may itself report, so the list is emptied for the test to start from.
        reports.clear();
    }

    // Both ends are included and the time follows from the sample number, so wave(26, 51) carries
    // on where wave(0, 25) stopped.
    void wave(int from, int to, std::uint64_t flags = 0) {
        for (int i = from; i <= to; ++i) {
            pointer.postGlobal(moved(waveX(i), i * 0.01, flags));
        }
    }

    // Declared before the monitor and so destroyed after it: the monitor takes its handler out of
    // here when it goes.
    fakes::FakePointerMonitors pointer;
    // Before the monitor: its destruction still sends a report.
    std::vector<Report> reports;
    ShakeMonitor monitor{pointer};
};

TEST_F(ShakeMonitorTest, installsOneMonitorWithTheShakeMask) {
    turnOn();
    EXPECT_TRUE(monitor.monitoring());
    ASSERT_EQ(pointer.globals.size(), 1u);
    // Bits 1, 3, 5, 22 and 25 are set. Written as a number, the expectation does not follow a
    // change to the mask constant.
    EXPECT_EQ(pointer.globals.begin()->second.first, 0x240002Au);
}

TEST_F(ShakeMonitorTest, movementThatFormsNoCountedReversalReportsNothing) {
    turnOn();
    for (int i = 0; i < 200; ++i) {
        pointer.postGlobal(moved(i * 3.0, i * 0.01)); // one long stroke
    }
    for (int i = 0; i < 200; ++i) {
        // Starts 1.01 s after the last sample of the stroke, beyond the 1.0 s window, so the jump
        // from 597 back to 0 joins no gesture.
        pointer.postGlobal(moved((i % 2) * 50.0, 3 + i * 0.05)); // short, slow zig-zag
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(ShakeMonitorTest, reportsEveryMovementOfAGestureThenTheShakeAfterItsProgress) {
    turnOn();
    const std::uint64_t flags = ModifierFlag::option | ModifierFlag::capsLock | 0x20;
    wave(0, 60, flags);

    std::vector<Report> expected;
    for (int i = 11; i <= 50; ++i) {
        // Progress stays 2 through the reversals at samples 31 and 41 and drops to 0 in the report
        // that completes the shake.
        expected.push_back(Progress{Point{waveX(i), 40}, i < 21 ? 1 : 2, false});
    }
    expected.push_back(Progress{Point{waveX(51), 40}, 0, true});
    expected.push_back(Shake{flags});
    // Samples 52 to 60 fall in the cooldown: progress stays 0, so nothing is reported.
    EXPECT_EQ(reports, expected);
}

TEST_F(ShakeMonitorTest, reportsOnceMoreWhenProgressFallsBackToZero) {
    turnOn();
    wave(0, 15);
    ASSERT_EQ(reports.size(), 5u);
    reports.clear();

    // A pause longer than the time window ends the gesture.
    pointer.postGlobal(moved(100, 5.0));
    pointer.postGlobal(moved(120, 5.01));
    // The first movement after the pause reports 0; the second finds progress already at 0 and
    // stays silent.
    EXPECT_EQ(reports, (std::vector<Report>{Progress{Point{100, 40}, 0, false}}));
}

TEST_F(ShakeMonitorTest, anUnqualifiedStrokeEndsTheGestureWithOneLastReport) {
    turnOn();
    wave(0, 12); // one reversal at 150, now heading left at 120
    reports.clear();
    pointer.postGlobal(moved(110, 0.13));
    pointer.postGlobal(moved(130, 0.14)); // reverses after a 40-point stroke
    pointer.postGlobal(moved(150, 0.15));
    EXPECT_EQ(reports, (std::vector<Report>{Progress{Point{110, 40}, 1, false},
                                            Progress{Point{130, 40}, 0, false}}));
}

struct CancelCase {
    const char* name;
    PointerEventType type;
    std::uint64_t buttons;
};

class ShakeMonitorCancel : public ShakeMonitorTest,
                           public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ShakeMonitorCancel, resetsTheGestureAndReportsIdleEvenWithoutOne) {
    turnOn();
    // The buttons held are the event's own: a drag is a movement that carries them.
    PointerEvent event{GetParam().type, {500, 40}, 0.0, 0, GetParam().buttons};
    // No movement came before, so this covers a reset with no gesture to end.
    pointer.postGlobal(event);
    EXPECT_EQ(reports, (std::vector<Report>{idle}));

    wave(0, 25);
    reports.clear();
    event.timestamp = 0.26;
    pointer.postGlobal(event);
    EXPECT_EQ(reports, (std::vector<Report>{idle}));
    EXPECT_EQ(monitor.engine().progress(), 0);

    // The counted reversals are gone: the rest of the wave cannot complete the old gesture.
    reports.clear();
    // Only the reversals at samples 31, 41 and 51 follow the reset; sample 51 would have completed
    // the shake together with those at 11 and 21.
    wave(26, 51);
    EXPECT_TRUE(std::find(reports.begin(), reports.end(), Report{Shake{0}}) == reports.end());
}

INSTANTIATE_TEST_SUITE_P(
    Events, ShakeMonitorCancel,
    ::testing::Values(CancelCase{"leftClick", PointerEventType::leftMouseDown, 0},
                      CancelCase{"rightClick", PointerEventType::rightMouseDown, 0},
                      CancelCase{"otherClick", PointerEventType::otherMouseDown, 0},
                      CancelCase{"scroll", PointerEventType::scrollWheel, 0},
                      CancelCase{"dragLeft", PointerEventType::mouseMoved, 1},
                      CancelCase{"dragMiddle", PointerEventType::mouseMoved, 4}),
    [](const auto& info) { return info.param.name; });

TEST_F(ShakeMonitorTest, unchangedConfigurationWhileOnLeavesEverythingAlone) {
    turnOn();
    wave(0, 15);
    reports.clear();
    // Equal arguments must not reset: a repeated call in mid-gesture would otherwise lose the
    // reversal already counted.
    monitor.configure(true, ShakeParameters::presets[1], 1.0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(monitor.engine().progress(), 1);
    EXPECT_EQ(pointer.installs, 1);
    EXPECT_EQ(pointer.removals, 0);
}

TEST_F(ShakeMonitorTest, newThresholdsWhileOnResetTheGestureButKeepMonitoring) {
    turnOn();
    wave(0, 15);
    reports.clear();
    monitor.configure(true, ShakeParameters::presets[2], 1.0);
    EXPECT_EQ(reports, (std::vector<Report>{idle}));
    EXPECT_EQ(monitor.engine().progress(), 0);
    EXPECT_EQ(monitor.engine().parameters, ShakeParameters::presets[2]);
    EXPECT_EQ(pointer.installs, 1);

    reports.clear();
    // Only the window differs this time, which is enough to reset.
    monitor.configure(true, ShakeParameters::presets[2], 1.5);
    EXPECT_EQ(reports, (std::vector<Report>{idle}));
    EXPECT_EQ(monitor.engine().timeWindow, 1.5);
    EXPECT_EQ(monitor.engine().minimumDuration, 0.5);
}

TEST_F(ShakeMonitorTest, newThresholdsWhileSwitchingOffReportIdleTwice) {
    turnOn();
    monitor.configure(false, ShakeParameters::presets[0], 2.0);
    // One report for the new thresholds and one for stopping.
    EXPECT_EQ(reports, (std::vector<Report>{idle, idle}));
    EXPECT_FALSE(monitor.monitoring());
    EXPECT_TRUE(pointer.globals.empty());
    EXPECT_EQ(pointer.removals, 1);
}

TEST_F(ShakeMonitorTest, stoppingWhileOffStillResetsAndReportsIdle) {
    monitor.configure(false, ShakeParameters::presets[1], 1.0);
    monitor.configure(false, ShakeParameters::presets[1], 1.0);
    // One report a call: preset 1 with a window of 1.0 does not count as new thresholds on a fresh
    // monitor.
    EXPECT_EQ(reports, (std::vector<Report>{idle, idle}));
    EXPECT_EQ(pointer.installs, 0);
    EXPECT_EQ(pointer.removals, 0);
}

TEST_F(ShakeMonitorTest, withoutATokenMonitoringStaysOffUntilALaterStartGetsOne) {
    pointer.refuseGlobal = true;
    monitor.configure(true, ShakeParameters::presets[1], 1.0);
    EXPECT_FALSE(monitor.monitoring());
    pointer.refuseGlobal = false;
    // The same arguments as before must still try again, so an unchanged configuration may be
    // skipped only while monitoring is on.
    monitor.configure(true, ShakeParameters::presets[1], 1.0);
    EXPECT_TRUE(monitor.monitoring());
    EXPECT_EQ(pointer.globals.size(), 1u);
}

TEST(ShakeMonitorLifetime, destroyingStopsAndLeavesTheHandlersHarmless) {
    fakes::FakePointerMonitors pointer;
    int idleReports = 0;
    PointerMonitors::Handler global;
    {
        ShakeMonitor monitor(pointer);
        monitor.configure(true, ShakeParameters::presets[1], 1.0);
        // Set after configure, so that only the report sent on destruction is counted.
        monitor.onProgress = [&](std::optional<Point> position, std::int64_t, bool) {
            idleReports += !position;
        };
        global = pointer.globals.begin()->second.second;
    }
    EXPECT_EQ(idleReports, 1);
    EXPECT_TRUE(pointer.globals.empty());

    // A handler the platform still held finds the monitor gone.
    global(PointerEvent{PointerEventType::leftMouseDown, {7, 8}, 1.0, 0, 1});
    EXPECT_EQ(idleReports, 1);
}

TEST_F(ShakeMonitorTest, ordinaryMovementAllocatesNothing) {
    turnOn();
    // Copied before the count is read, and called directly, so neither the copy nor the fake's
    // delivery adds to the figure.
    auto handler = pointer.globals.begin()->second.second;
    auto before = testsupport::allocationCount();
    for (int i = 0; i < 1000; ++i) {
        handler(moved(i * 3.0, i * 0.01));
    }
    EXPECT_EQ(testsupport::allocationCount(), before);
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace kvip
