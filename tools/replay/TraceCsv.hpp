#pragma once

#include <cstddef>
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

// Reads CSV text with the header "time,x,y,event". Blank lines are skipped, CRLF line ends and
// a leading byte-order mark are accepted, and spaces around a field are ignored; anything else
// that does not fit gives the first faulty line.
std::variant<std::vector<TraceRow>, TraceError> parseTraceCsv(std::string_view text);

} // namespace kvip::replay
