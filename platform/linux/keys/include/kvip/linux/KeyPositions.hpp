#pragma once

// The keys behind the position codes of KeyState and KeyboardLayout (positions on the ANSI
// layout: A 0, S 1, ..., M 46, ` 50) as Linux input (evdev) codes. Key codes of xkb (on X11 and
// under Wayland alike) are evdev + 8.

#include <array>
#include <cstdint>
#include <linux/input-event-codes.h>
#include <optional>

namespace kvip::xkb {

// Indexed by position code. Covers the letter, digit and punctuation rows of a 105-key PC
// keyboard, with Return, Tab and Space; 10 is the ISO key between left Shift and Z.
inline constexpr std::array<std::uint16_t, 51> evdevCodeOfPosition = {
    KEY_A,          KEY_S,     KEY_D,     KEY_F,          KEY_H,     KEY_G,
    KEY_Z,          KEY_X,     KEY_C,     KEY_V,          KEY_102ND, KEY_B,
    KEY_Q,          KEY_W,     KEY_E,     KEY_R,          KEY_Y,     KEY_T,
    KEY_1,          KEY_2,     KEY_3,     KEY_4,          KEY_6,     KEY_5,
    KEY_EQUAL,      KEY_9,     KEY_7,     KEY_MINUS,      KEY_8,     KEY_0,
    KEY_RIGHTBRACE, KEY_O,     KEY_U,     KEY_LEFTBRACE,  KEY_I,     KEY_P,
    KEY_ENTER,      KEY_L,     KEY_J,     KEY_APOSTROPHE, KEY_K,     KEY_SEMICOLON,
    KEY_BACKSLASH,  KEY_COMMA, KEY_SLASH, KEY_N,          KEY_M,     KEY_DOT,
    KEY_TAB,        KEY_SPACE, KEY_GRAVE,
};

inline constexpr std::uint8_t keycodeOffset = 8;

// The xkb key code of a position code; none for a code without a key.
constexpr std::optional<std::uint8_t> keycodeOfPosition(std::uint16_t positionCode) {
    if (positionCode >= evdevCodeOfPosition.size())
        return std::nullopt;
    return static_cast<std::uint8_t>(evdevCodeOfPosition[positionCode] + keycodeOffset);
}

} // namespace kvip::xkb
