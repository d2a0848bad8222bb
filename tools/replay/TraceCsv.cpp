/*
 * Turns trace text into rows, or into one error that carries a line number. Each line goes through
 * addLine, which strips what surrounds the content, takes the first non-blank line as the header
 * and hands later ones to readRow. That splits the line into fields and converts them, passing
 * failures up as message strings, to which addLine adds the line number. The first error is kept
 * and blocks all further lines until finish hands over either it or the rows.
 */
#include "TraceCsv.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace kvip::replay {

namespace {

constexpr std::string_view header = "time,x,y,event";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

struct EventName {
    std::string_view name;
    PointerEvent event;
};
constexpr std::array<EventName, 5> eventNames = {{{"move", PointerEvent::move},
                                                  {"down", PointerEvent::down},
                                                  {"up", PointerEvent::up},
                                                  {"scroll", PointerEvent::scroll},
                                                  {"drag", PointerEvent::drag}}};

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Blank text has no first character to keep; returning here also keeps npos out of the
    // arithmetic below.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto comma = line.find(',', start);
        // Without a further comma, comma is npos and the count is huge, which substr cuts to the
        // rest of the line. Empty fields are kept: "1,,2," gives "1", "", "2" and "", so the field
        // count stays exact.
        fields.push_back(trim(line.substr(start, comma - start)));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

// A trace's text as a message quotes it: at most its first bytes, and every byte outside printable
// ASCII (the whole format) as \xNN, so that a file from anyone never sends control codes to the
// terminal nor megabytes of one field.
std::string quoted(std::string_view text) {
    constexpr std::size_t shownBytes = 40;
    constexpr char hexDigits[] = "0123456789ABCDEF";
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "\"" + std::string at -O3.
    std::string result(1, '"');
    for (const char c : text.substr(0, shownBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            result += c;
        } else {
            // The unsigned byte keeps the shift from going negative for bytes above 0x7F: 0xEF
            // gives index 14, then 15, and so \xEF.
            result.append("\\x").append(1, hexDigits[byte >> 4]).append(1, hexDigits[byte & 0xF]);
        }
    }
    if (text.size() > shownBytes)
        result += "...";
    result += '"';
    return result;
}

// The number in a field, or the message that says what is wrong with it.
std::variant<double, std::string> readNumber(std::string_view name, std::string_view field) {
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be used up, so "12abc" fails here, as does "+5", since from_chars takes
    // no plus sign. Out of range is let through because such text is still a well-formed number
    // and gets the other message.
    if (field.empty() || (error != std::errc() && error != std::errc::result_out_of_range) ||
        end != field.data() + field.size())
        return std::string(name) + ": " + quoted(field) + " is not a number";
    // from_chars also accepts "inf" and "nan", which would otherwise reach the engine as
    // coordinates or times.
    if (error == std::errc::result_out_of_range || !std::isfinite(value))
        return std::string(name) + ": " + quoted(field) + " is not a finite number";
    return value;
}

std::variant<TraceRow, std::string> readRow(std::string_view line) {
    const auto fields = splitFields(line);
    if (fields.size() != 4)
        return "expected 4 fields (time,x,y,event), found " + std::to_string(fields.size());
    TraceRow row{};
    // Same order as names and as the first three fields, so one index serves all three.
    double* targets[] = {&row.time, &row.x, &row.y};
    constexpr std::string_view names[] = {"time", "x", "y"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto number = readNumber(names[i], fields[i]);
        if (auto* message = std::get_if<std::string>(&number))
            return std::move(*message);
        *targets[i] = std::get<double>(number);
    }
    for (const auto& [name, event] : eventNames) {
        if (fields[3] == name) {
            row.event = event;
            return row;
        }
    }
    return "unknown event " + quoted(fields[3]) + " (expected move, down, up, scroll or drag)";
}

} // namespace

bool TraceCsvReader::addLine(std::string_view line) {
    if (error_)
        return false;
    // Counted before any line is skipped, so that error messages match the line numbers of the
    // file.
    ++lineNumber_;
    // Checked before anything is stripped, so a byte-order mark and a '\r' count towards the
    // limit.
    if (line.size() > maxLineBytes) {
        error_ =
            TraceError{lineNumber_, "line longer than " + std::to_string(maxLineBytes) + " bytes"};
        return false;
    }
    if (lineNumber_ == 1 && line.starts_with(byteOrderMark))
        line.remove_prefix(byteOrderMark.size());
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (trim(line).empty())
        return true;
    if (!headerSeen_) {
        const auto fields = splitFields(line);
        // Compared after trimming, so "time, x, y, event" passes, but the names are case-sensitive
        // and their order is fixed.
        if (fields != std::vector<std::string_view>{"time", "x", "y", "event"}) {
            error_ = TraceError{lineNumber_, "expected the header " + quoted(header)};
            return false;
        }
        headerSeen_ = true;
        return true;
    }
    auto row = readRow(line);
    if (auto* message = std::get_if<std::string>(&row)) {
        error_ = TraceError{lineNumber_, std::move(*message)};
        return false;
    }
    rows_.push_back(std::get<TraceRow>(row));
    return true;
}

std::variant<std::vector<TraceRow>, TraceError> TraceCsvReader::finish() && {
    if (error_)
        return std::move(*error_);
    if (!headerSeen_)
        return TraceError{1, "missing the header " + quoted(header)};
    return std::move(rows_);
}

std::variant<std::vector<TraceRow>, TraceError> parseTraceCsv(std::string_view text) {
    TraceCsvReader reader;
    for (std::size_t start = 0; start < text.size();) {
        const auto newline = text.find('\n', start);
        if (!reader.addLine(text.substr(start, newline - start)))
            break;
        // A final '\n' makes start equal the size and ends the loop, so no extra empty line is
        // fed.
        start = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    return std::move(reader).finish();
}

} // namespace kvip::replay
