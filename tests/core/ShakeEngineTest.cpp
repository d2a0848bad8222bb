#include "kvip/core/ShakeEngine.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace kvip {
namespace {

struct Sample {
    double x;
    double time;
};

// The worked example: samples every 10 ms, x moving 15 points per sample between 0 and 150.
std::vector<Sample> workedExample(int count) {
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        const int phase = i % 20;
        samples.push_back({15.0 * (phase <= 10 ? phase : 20 - phase), i * 0.01});
    }
    return samples;
}

// A wave on a binary-exact clock (ticks of 1/128 s) so that times such as "exactly 1.0 s after
// the shake" hold without rounding: strokes of 200 points over 16 ticks, starting at x = 0
// rightwards. Reversals are seen at ticks 17, 33, 49, ...; with the default engine the shake
// completes at tick 65.
constexpr double tick = 1.0 / 128.0;
Sample waveAt(int k, int startTick = 0) {
    const int phase = (k - startTick) % 32;
    return {12.5 * (phase <= 16 ? phase : 32 - phase), k * tick};
}

TEST(ShakeParametersTest, PresetsAreTheThreeSensitivities) {
    ASSERT_EQ(ShakeParameters::presets.size(), 3u);
    EXPECT_EQ(ShakeParameters::presets[0], (ShakeParameters{140.0, 1.6}));
    EXPECT_EQ(ShakeParameters::presets[1], (ShakeParameters{100.0, 1.2}));
    EXPECT_EQ(ShakeParameters::presets[2], (ShakeParameters{70.0, 0.9}));
    EXPECT_EQ(ShakeParameters::presetLabels[0], "Lav");
    EXPECT_EQ(ShakeParameters::presetLabels[1], "Mellem");
    EXPECT_EQ(ShakeParameters::presetLabels[2], "Høj");
    EXPECT_EQ(ShakeParameters::presets[1], ShakeEngine().parameters);
    EXPECT_NE((ShakeParameters{100.0, 1.2}), (ShakeParameters{100.0, 1.2000001}));
}

TEST(ShakeEngineTest, StartsWithTheDocumentedDefaults) {
    ShakeEngine engine;
    EXPECT_EQ(engine.timeWindow, 1.0);
    EXPECT_EQ(engine.minimumDuration, 0.5);
    EXPECT_EQ(engine.progress(), 0);
    EXPECT_FALSE(engine.feed(500, 10));
    EXPECT_EQ(engine.progress(), 0);
}

struct WorkedCase {
    double minimumDuration;
    double shakeAt;
};

class WorkedExampleTest : public testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedExampleTest, FiresOnlyOnceTheGestureLastsLongEnough) {
    ShakeEngine engine;
    engine.minimumDuration = GetParam().minimumDuration;
    std::vector<double> shakes;
    for (const auto& s : workedExample(53)) {
        if (engine.feed(s.x, s.time))
            shakes.push_back(s.time);
        const auto progress = engine.progress();
        if (s.time < 0.105) {
            EXPECT_EQ(progress, 0) << s.time;
        } else if (s.time < 0.205) {
            EXPECT_EQ(progress, 1) << s.time;
        } else if (s.time < GetParam().shakeAt - 0.005) {
            EXPECT_EQ(progress, 2) << s.time;
        } else {
            EXPECT_EQ(progress, 0) << s.time << " (cooldown)";
        }
    }
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_DOUBLE_EQ(shakes[0], GetParam().shakeAt);
}

INSTANTIATE_TEST_SUITE_P(MinimumDurations, WorkedExampleTest,
                         testing::Values(WorkedCase{0.5, 0.51}, WorkedCase{0.0, 0.31}));

// Four strokes from 0.2 s to 0.7 s: in doubles 0.7 - 0.2 is a hair below 0.5.
class DurationToleranceTest : public testing::TestWithParam<std::pair<double, bool>> {};

TEST_P(DurationToleranceTest, RoundingDoesNotHideAFullDuration) {
    ShakeEngine engine;
    engine.parameters = {100.0, 0.5};
    engine.minimumDuration = GetParam().first;
    const Sample samples[] = {{0, 0.2},    {150, 0.29}, {140, 0.3}, {0, 0.39}, {10, 0.4},
                              {150, 0.49}, {140, 0.5},  {0, 0.69},  {10, 0.7}};
    bool shook = false;
    for (const auto& s : samples)
        shook = engine.feed(s.x, s.time);
    EXPECT_EQ(shook, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Tolerance, DurationToleranceTest,
                         testing::Values(std::pair{0.5, true}, std::pair{0.50000001, false}));

struct ThresholdCase {
    const char* name;
    ShakeParameters parameters;
    std::int64_t progress; // 1 when the stroke counted
};

class StrokeThresholdTest : public testing::TestWithParam<ThresholdCase> {};

// A stroke of 100 points whose reversal is seen 125 ms after it began: 0.8 points/ms.
TEST_P(StrokeThresholdTest, JudgesTheEndedStroke) {
    ShakeEngine engine;
    engine.parameters = GetParam().parameters;
    EXPECT_FALSE(engine.feed(0, 0));
    EXPECT_FALSE(engine.feed(100, 0.0625));
    EXPECT_FALSE(engine.feed(97, 0.125));
    EXPECT_EQ(engine.progress(), GetParam().progress);
}

INSTANTIATE_TEST_SUITE_P(Equality, StrokeThresholdTest,
                         testing::Values(ThresholdCase{"exactDistanceAndSpeed", {100.0, 0.8}, 1},
                                         ThresholdCase{"distanceShort", {100.0000001, 0.8}, 0},
                                         ThresholdCase{"speedShort", {100.0, 0.8000001}, 0},
                                         ThresholdCase{"bothAmple", {50.0, 0.1}, 1}),
                         [](const auto& info) { return info.param.name; });

struct FloorCase {
    const char* name;
    double reversalTime; // the stroke began at 0
    double minSpeed;
    std::int64_t progress;
};

class DurationFloorTest : public testing::TestWithParam<FloorCase> {};

// 100 points: a reversal within 1 ms is taken as 1 ms, so the speed is at most 100 points/ms.
TEST_P(DurationFloorTest, NeverDividesByLessThanOneMillisecond) {
    ShakeEngine engine;
    engine.parameters = {100.0, GetParam().minSpeed};
    engine.feed(0, 0);
    engine.feed(100, GetParam().reversalTime / 2);
    engine.feed(98, GetParam().reversalTime);
    EXPECT_EQ(engine.progress(), GetParam().progress);
}

INSTANTIATE_TEST_SUITE_P(Floor, DurationFloorTest,
                         testing::Values(FloorCase{"sameInstantCountsAtFloorSpeed", 0.0, 100.0, 1},
                                         FloorCase{"sameInstantAboveFloorSpeed", 0.0, 100.5, 0},
                                         FloorCase{"subMillisecondIsNotFaster", 0.0008, 110.0, 0},
                                         FloorCase{"subMillisecondAtFloorSpeed", 0.0008, 100.0, 1},
                                         FloorCase{"twoMillisecondsIsRealDuration", 0.001953125,
                                                   51.2, 1}),
                         [](const auto& info) { return info.param.name; });

struct CreepCase {
    const char* name;
    std::vector<double> xs; // 10 ms apart
    double minDistance;
    std::int64_t progress; // 1 when a reversal was seen and counted
};

class MovementThresholdTest : public testing::TestWithParam<CreepCase> {};

TEST_P(MovementThresholdTest, MeasuresFromTheLastAcceptedX) {
    ShakeEngine engine;
    engine.parameters = {GetParam().minDistance, 0.0};
    double time = 0;
    for (const double x : GetParam().xs) {
        EXPECT_FALSE(engine.feed(x, time));
        time += 0.01;
    }
    EXPECT_EQ(engine.progress(), GetParam().progress);
}

INSTANTIATE_TEST_SUITE_P(
    Creep, MovementThresholdTest,
    testing::Values(CreepCase{"jitterBackIsNotAReversal", {0, 10, 8.1}, 10, 0},
                    CreepCase{"jitterAddsUpToAReversal", {0, 10, 8.1, 6.2}, 10, 1},
                    CreepCase{"creepCountsFromTheLastAcceptedX", {0, 1.9, 3.8, 1.9, 0}, 3.8, 1},
                    CreepCase{"exactlyTwoPointsIsMovement", {0, 2, 5, 3}, 5, 1},
                    CreepCase{"neverTwoPointsNeverMoves", {0, 1.9, 0, 1.9, 0, 1.9}, 0, 0}),
    [](const auto& info) { return info.param.name; });

// A counted reversal at 0.125 s, then a pause, then a stroke back to the left.
struct PauseCase {
    const char* name;
    double pause;
    std::int64_t progressAfterPause;
    std::int64_t progressAfterNextReversal;
};

class PauseTest : public testing::TestWithParam<PauseCase> {};

TEST_P(PauseTest, PauseLongerThanTheWindowRestartsTheGesture) {
    ShakeEngine engine;
    engine.parameters = {100.0, 0.01};
    engine.feed(0, 0);
    engine.feed(150, 0.0625);
    engine.feed(148, 0.125);
    ASSERT_EQ(engine.progress(), 1);
    const double resumed = 0.125 + GetParam().pause;
    engine.feed(0, resumed);
    EXPECT_EQ(engine.progress(), GetParam().progressAfterPause);
    // Kept: the leftward stroke from 148 ends here and counts. Restarted: x = 0 is the new
    // starting point, so this is only the first movement of a new gesture.
    engine.feed(5, resumed + 0.0625);
    EXPECT_EQ(engine.progress(), GetParam().progressAfterNextReversal);
}

INSTANTIATE_TEST_SUITE_P(Pauses, PauseTest,
                         testing::Values(PauseCase{"exactlyTheWindow", 1.0, 1, 1},
                                         PauseCase{"justOverTheWindow", 1.0 + 1.0 / 1048576, 0, 0}),
                         [](const auto& info) { return info.param.name; });

TEST(ShakeEngineTest, TimeGoingBackwardsRestartsTheGesture) {
    ShakeEngine engine;
    engine.parameters = {100.0, 0.01};
    engine.feed(0, 10.0);
    engine.feed(150, 10.0625);
    engine.feed(148, 10.125);
    ASSERT_EQ(engine.progress(), 1);
    EXPECT_FALSE(engine.feed(0, 10.0));
    EXPECT_EQ(engine.progress(), 0);
    engine.feed(5, 10.0625); // first movement after the restart, not a reversal
    EXPECT_EQ(engine.progress(), 0);
    engine.feed(150, 10.125);
    engine.feed(140, 10.25);
    EXPECT_EQ(engine.progress(), 1);
}

TEST(ShakeEngineTest, WeakStrokeBreaksTheChain) {
    ShakeEngine engine;
    engine.feed(0, 0.00);
    engine.feed(150, 0.10);
    engine.feed(140, 0.11); // 150 points in 110 ms
    engine.feed(0, 0.20);
    engine.feed(10, 0.21); // 150 points in 100 ms
    ASSERT_EQ(engine.progress(), 2);
    engine.feed(99.9, 0.25);
    engine.feed(90, 0.26); // only 99.9 points
    EXPECT_EQ(engine.progress(), 0);
}

TEST(ShakeEngineTest, CooldownHidesProgressAndBlocksShakesForOneSecond) {
    ShakeEngine engine;
    int k = 0;
    for (; k <= 65; ++k)
        ASSERT_EQ(engine.feed(waveAt(k).x, waveAt(k).time), k == 65) << k;
    ASSERT_EQ(engine.progress(), 0);
    // Wave on so that reversals are counted in the cooldown (ticks 81 and 97), then keep
    // drifting rightwards without another reversal.
    for (; k <= 100; ++k) {
        EXPECT_FALSE(engine.feed(waveAt(k).x, waveAt(k).time));
        EXPECT_EQ(engine.progress(), 0) << k;
    }
    double x = waveAt(100).x;
    for (; k < 65 + 128; ++k) {
        x += 2.0;
        EXPECT_FALSE(engine.feed(x, k * tick));
        EXPECT_EQ(engine.progress(), 0) << k;
    }
    EXPECT_FALSE(engine.feed(x + 2.0, k * tick)); // exactly 1.0 s after the shake
    EXPECT_EQ(engine.progress(), 2);
}

TEST(ShakeEngineTest, ResetDoesNotEndTheCooldown) {
    ShakeEngine engine;
    for (int k = 0; k <= 65; ++k)
        engine.feed(waveAt(k).x, waveAt(k).time);
    engine.reset();
    EXPECT_EQ(engine.progress(), 0);
    // A fresh wave from tick 70 would complete at tick 135 without the cooldown; it cannot
    // complete before tick 193 (1.0 s after the shake at tick 65).
    std::vector<int> shakes;
    for (int k = 70; k <= 260; ++k) {
        const auto s = waveAt(k, 70);
        if (engine.feed(s.x, s.time))
            shakes.push_back(k);
        if (k < 65 + 128) {
            EXPECT_EQ(engine.progress(), 0) << k;
        }
    }
    ASSERT_FALSE(shakes.empty());
    EXPECT_EQ(shakes.front(), 70 + 16 * 8 + 1); // the first reversal after the cooldown
}

TEST(ShakeEngineTest, ResetForgetsTheCountedReversals) {
    ShakeEngine engine;
    for (int k = 0; k <= 40; ++k)
        engine.feed(waveAt(k).x, waveAt(k).time);
    ASSERT_EQ(engine.progress(), 2); // reversals at ticks 17 and 33
    engine.reset();
    EXPECT_EQ(engine.progress(), 0);
    // Tick 41 is a new starting point, so the stroke ending at tick 49 is too short and the
    // reversal at tick 65, which completes the shake without the reset, is only the first.
    for (int k = 41; k <= 64; ++k) {
        EXPECT_FALSE(engine.feed(waveAt(k).x, waveAt(k).time));
        EXPECT_EQ(engine.progress(), 0) << k;
    }
    EXPECT_FALSE(engine.feed(waveAt(65).x, waveAt(65).time));
    EXPECT_EQ(engine.progress(), 1);
}

TEST(ShakeEngineTest, ReversalsExpireEvenWithoutMovement) {
    ShakeEngine engine;
    for (int k = 0; k <= 40; ++k)
        engine.feed(waveAt(k).x, waveAt(k).time);
    ASSERT_EQ(engine.progress(), 2); // reversals at ticks 17 and 33
    const double x = waveAt(40).x;
    struct Expect {
        int tick;
        std::int64_t progress;
    };
    // Samples that do not move: each reversal drops out once it is more than 1.0 s old.
    for (const auto [k, progress] :
         {Expect{100, 2}, Expect{145, 2}, Expect{146, 1}, Expect{161, 1}, Expect{162, 0}}) {
        EXPECT_FALSE(engine.feed(x, k * tick));
        EXPECT_EQ(engine.progress(), progress) << k;
    }
}

TEST(ShakeEngineTest, CopyCarriesTheWholeState) {
    ShakeEngine original;
    for (int k = 0; k <= 50; ++k)
        original.feed(waveAt(k).x, waveAt(k).time);
    ShakeEngine copy = original;
    for (int k = 51; k <= 300; ++k) {
        const auto s = waveAt(k);
        ASSERT_EQ(original.feed(s.x, s.time), copy.feed(s.x, s.time)) << k;
        ASSERT_EQ(original.progress(), copy.progress()) << k;
    }
}

} // namespace
} // namespace kvip
