#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kvip::replay {

// What the pointer did at one moment of a recorded trace.
enum class PointerEvent { move, down, up, scroll, drag };

struct TraceRow {
    double time; // seconds
    double x;    // points
    double y;    // points
    PointerEvent event;
    bool operator==(const TraceRow&) const = default;
};

struct TraceError {
    std::size_t line; // 1-based
    std::string message;
    bool operator==(const TraceError&) const = default;
};

// Reads CSV text with the header "time,x,y,event" line by line, as it arrives. Blank lines are
// skipped, CRLF line ends and a leading byte-order mark are accepted, and spaces around a field
// are ignored; anything else that does not fit, or a line longer than maxLineBytes, is the first
// faulty line, and ends the reading.
class TraceCsvReader {
public:
    static constexpr std::size_t maxLineBytes = 4096;

    // The next line without its '\n'; false once the trace is known to be faulty.
    bool addLine(std::string_view line);
    // The rows, or the first faulty line.
    std::variant<std::vector<TraceRow>, TraceError> finish() &&;

private:
    std::vector<TraceRow> rows_;
    std::size_t lineNumber_ = 0;
    bool headerSeen_ = false;
    std::optional<TraceError> error_;
};

// The whole of a trace's text through a TraceCsvReader.
std::variant<std::vector<TraceRow>, TraceError> parseTraceCsv(std::string_view text);

} // namespace kvip::replay
