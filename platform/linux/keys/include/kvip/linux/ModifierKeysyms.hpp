#pragma once

#include <cstdint>
#include <xkbcommon/xkbcommon.h>

namespace kvip::xkb {

// The ModifierFlag bit a modifier key with this keysym gives; 0 for any other key. AltGr (the
// right Alt key of most European layouts) is option, as both Alt keys are on the keyboard the
// modifier titles come from.
std::uint64_t modifierFlagOfKeysym(xkb_keysym_t sym);

} // namespace kvip::xkb
