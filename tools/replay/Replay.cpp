/*
 * Turns recorded pointer rows into engine calls in row order and writes the results as text lines.
 * The engine lives for one call of replayTrace, so no state carries over from one trace to the
 * next.
 */
#include "Replay.hpp"

#include <array>
#include <charconv>

namespace kvip::replay {

std::string formatNumber(double value) {
    // A double's shortest form takes at most 24 characters, as in -2.2250738585072014e-308, so 32
    // leave room.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::int64_t replayTrace(const std::vector<TraceRow>& rows, std::string_view fileName,
                         const ReplaySettings& settings, std::ostream& out) {
    ShakeEngine engine;
    engine.parameters = settings.parameters;
    engine.timeWindow = settings.timeWindow;
    std::int64_t shakes = 0;
    std::int64_t shownProgress = 0;
    for (const auto& row : rows) {
        bool shook = false;
        switch (row.event) {
        case PointerEvent::move:
            shook = engine.feed(row.x, row.time);
            break;
        case PointerEvent::down:
        case PointerEvent::scroll:
        case PointerEvent::drag:
            engine.reset();
            break;
        // Inside the switch, continue moves on to the next row, so a release reaches neither the
        // engine nor the output below.
        case PointerEvent::up:
            continue;
        }
        if (settings.reportProgress && engine.progress() != shownProgress) {
            shownProgress = engine.progress();
            out << "progress " << fileName << ' ' << formatNumber(row.time) << ' ' << shownProgress
                << '\n';
        }
        if (shook) {
            ++shakes;
            out << "shake " << fileName << ' ' << formatNumber(row.time) << ' '
                << formatNumber(row.x) << '\n';
        }
    }
    return shakes;
}

} // namespace kvip::replay
