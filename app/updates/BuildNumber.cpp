#include "updates/BuildNumber.hpp"

#include <algorithm>
#include <charconv>

namespace kvip {

std::int64_t parseBuildNumber(std::string_view text) {
    auto digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) {
        return 0;
    }
    // from_chars takes a minus sign (which keeps the most negative value in range) but no plus.
    const auto number = text.front() == '-' ? text : digits;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    return error == std::errc{} && end == number.data() + number.size() ? value : 0;
}

} // namespace kvip
