#pragma once

#include "kvip/core/JsonLimits.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kvip {

// Strict JSON reading and writing shared by the records of the core.

// Parses a JSON document without throwing. Fails on malformed text and on nesting deeper than
// maxJsonDepth. A number written with a fraction or an exponent that is exactly a whole number
// (7.0, 1e2) is stored as that integer, so that readWholeNumber sees its exact value. A number
// whose double looks whole although the text is not (7.00000000000000000001), whose whole value
// needs more than 64 bits, or that lies beyond the range of a double (1e999) is stored as NaN:
// rounding can never make it pass for a whole number in range, and it spoils only the value it
// is, not the document.
std::optional<nlohmann::json> parseJsonDocument(std::string_view text);

// The value of a JSON number that is a whole number within [min, max]; none for anything else.
std::optional<std::int64_t> readWholeNumber(const nlohmann::json& value, std::int64_t min,
                                            std::int64_t max);

// Compact text of a document; strings that are not valid UTF-8 get U+FFFD instead of an error.
std::string writeCompactJson(const nlohmann::json& value);

} // namespace kvip
