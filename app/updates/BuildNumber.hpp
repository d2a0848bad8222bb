#pragma once

#include <cstdint>
#include <string_view>

namespace kvip {

// A build number as text: an optional "+" or "-" and decimal digits that fit 64 bits; anything
// else counts as 0.
std::int64_t parseBuildNumber(std::string_view text);

} // namespace kvip
