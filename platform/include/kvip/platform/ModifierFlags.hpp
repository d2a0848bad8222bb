#pragma once

#include <cstdint>

namespace kvip::ModifierFlag {

// Bit values of the modifier-flag set carried by pointer events. On X11, Alt (AltGr included)
// is option and Super is command.
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;

} // namespace kvip::ModifierFlag
