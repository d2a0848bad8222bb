/*
 * Checks text by stepping through it one code point at a time with utf8proc, stopping at the first
 * malformed sequence; empty text passes.
 */
#pragma once

#include <string_view>
#include <utf8proc.h>

namespace kvip::fuzz {

// Whether `text` is well-formed UTF-8 throughout.
inline bool validUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        utf8proc_int32_t codePoint = 0;
        const auto length = utf8proc_iterate(
            bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &codePoint);
        // Errors are negative; refusing zero too means each pass moves forward.
        if (length <= 0)
            return false;
        at += static_cast<std::size_t>(length);
    }
    return true;
}

} // namespace kvip::fuzz
