#pragma once

// What the extension's pointer samples mean to the program: the shell's modifier and button
// mask turned into modifier flags and buttons as on X11, and its clock into the program's.

#include "kvip/platform/PointerEvents.hpp"

#include <cstdint>

namespace kvip::gnome {

// One pointer sample as the extension sends it.
struct ShellSample {
    double x = 0; // logical pixels of the shell's stage: the program's points
    double y = 0;
    double timeMs = 0; // CLOCK_MONOTONIC in milliseconds
    std::uint32_t mask = 0;
};

// Bits of the shell's modifier and button mask.
namespace shellMask {
inline constexpr std::uint32_t shift = 1;
inline constexpr std::uint32_t lock = 2;
inline constexpr std::uint32_t control = 4;
inline constexpr std::uint32_t mod1 = 8; // Alt
inline constexpr std::uint32_t mod4 = 64;
inline constexpr std::uint32_t mod5 = 128; // AltGr
inline constexpr std::uint32_t button1 = 1u << 8;
inline constexpr std::uint32_t button2 = 1u << 9;
inline constexpr std::uint32_t button3 = 1u << 10;
inline constexpr std::uint32_t button4 = 1u << 11;
inline constexpr std::uint32_t button5 = 1u << 12;
inline constexpr std::uint32_t super = 1u << 26;
} // namespace shellMask

// ModifierFlag bits: Alt and AltGr are option, Super is command, as on X11.
std::uint64_t modifierFlagsOfMask(std::uint32_t mask);
// Buttons held, as pointer events carry them: bit 0 left, 1 right, 2 middle, 3 and 4 the
// fourth and fifth button.
std::uint64_t pressedButtonsOfMask(std::uint32_t mask);
// What a sample stands for after one whose buttons were `pressedBefore`: the press of a button
// held now that was not held then (left, right, or other), else a movement (a drag when a
// button is held).
PointerEventType eventTypeOfSample(std::uint64_t pressedBefore, std::uint64_t pressedNow);
// The shell's time on the program's Clock (CLOCK_MONOTONIC in seconds).
constexpr double secondsOfShellTime(double timeMs) {
    return timeMs / 1000.0;
}

} // namespace kvip::gnome
