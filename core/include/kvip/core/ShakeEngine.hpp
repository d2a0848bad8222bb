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
class ShakeEngine {
public:
    ShakeEngine();

    ShakeParameters parameters;
    double timeWindow = 1.0;      // seconds
    double minimumDuration = 0.5; // seconds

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
