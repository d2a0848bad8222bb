#pragma once

#include "TraceCsv.hpp"
#include "kvip/core/ShakeEngine.hpp"

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

namespace kvip::replay {

struct ReplaySettings {
    ShakeParameters parameters;
    double timeWindow = setting::timeWindow.defaultValue; // the settings' default, not the engine's
    bool reportProgress = false;
};

// Plays one trace through a fresh engine as the shake monitor would: a move feeds the engine;
// a press, a scroll or a drag resets it; a release is not observed. Writes
// "shake <file> <time> <x>" for each completed shake and, when asked, "progress <file> <time>
// <progress>" for each change of progress. Returns the number of shakes.
std::int64_t replayTrace(const std::vector<TraceRow>& rows, std::string_view fileName,
                         const ReplaySettings& settings, std::ostream& out);

// Shortest text that reads back as the same double.
std::string formatNumber(double value);

} // namespace kvip::replay
