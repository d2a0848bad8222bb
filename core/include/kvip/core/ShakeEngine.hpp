#pragma once

#include "kvip/core/SettingsTable.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kvip {

// The two stroke thresholds chosen by the sensitivity setting.
struct ShakeParameters {
    double minDistance = setting::minDistance.defaultValue; // points
    double minSpeed = setting::minSpeed.defaultValue;       // points per millisecond
    bool operator==(const ShakeParameters&) const = default;

    // Index 0 "Lav", 1 "Mellem", 2 "Høj" (the setting `sensitivity`); "Mellem" is the default.
    static const std::array<ShakeParameters, 3> presets;
    static const std::array<std::string_view, 3> presetLabels;
};

// Recognises a run of quick horizontal strokes from (x, time) samples.
//
// A stroke is a run of the pointer in one horizontal direction. A sample less than 2 points
// from the last counted one is not counted yet (so slow creeping still adds up). When the
// pointer turns, the stroke just ended is judged: it counts when it is at least
// `parameters.minDistance` long and its speed (length over the time from its start to the turn,
// at least 1 ms) is at least `parameters.minSpeed`. A counted stroke adds a reversal; a weak one
// clears them all. Reversals older than `timeWindow` fall away.
//
//                       first sample
//        ┌──────┐ ───────────────────────▶ ┌──────────┐   turn, stroke counts: +1 reversal
//        │ idle │                          │ stroking │ ◀───────────────────────────────┐
//        └──────┘ ◀─────────────────────── └──────────┘ ────────────────────────────────┘
//         pause: no sample for `timeWindow`,     │      turn, stroke too short or slow:
//         time running backwards, or reset()     │      reversals cleared
//                                                │
//                                                ▼  the third reversal within `timeWindow`,
//                                           ┌───────┐   ≥ `minimumDuration` after the first
//                                           │ shake │   counted stroke began, and ≥ 1 s since
//                                           └───────┘   the last shake
//
// A shake makes feed() return true and clears the reversals. progress() is the number of
// reversals (at most 2) the glow shows, and 0 during the 1 s cooldown after a shake.
class ShakeEngine {
public:
    // A shake takes this many counted reversals, comes no sooner than `cooldown` after the last
    // one and, unless `minimumDuration` is set otherwise, no sooner than
    // `defaultMinimumDuration` after its first counted stroke began.
    static constexpr std::size_t reversalsForShake = 3;
    static constexpr double cooldown = 1.0;               // seconds
    static constexpr double defaultMinimumDuration = 0.5; // seconds

    ShakeEngine();

    ShakeParameters parameters;
    double timeWindow = 1.0;                         // seconds
    double minimumDuration = defaultMinimumDuration; // seconds

    // True exactly when this sample completed a shake.
    bool feed(double x, double time);
    void reset();
    std::int64_t progress() const { return progress_; }

private:
    struct Reversal {
        double time;
        double start;
    };

    void updateProgress(double time);
    bool strokeQualifies(double distance, double time) const;
    bool completesShake(double time) const;

    std::int64_t progress_ = 0;
    std::int64_t direction_ = 0;
    double segmentStartX_ = 0;
    double segmentStartTime_ = 0;
    std::optional<double> lastX_;
    std::optional<double> lastEventTime_;
    std::vector<Reversal> reversals_;
    double lastTrigger_;
};

} // namespace kvip
