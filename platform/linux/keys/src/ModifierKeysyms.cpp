#include "kvip/linux/ModifierKeysyms.hpp"

#include "kvip/platform/ModifierFlags.hpp"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace kvip::xkb {

std::uint64_t modifierFlagOfKeysym(xkb_keysym_t sym) {
    switch (sym) {
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
    case XKB_KEY_ISO_Level3_Shift:
        return ModifierFlag::option;
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
        return ModifierFlag::command;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
        return ModifierFlag::control;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
        return ModifierFlag::shift;
    case XKB_KEY_Caps_Lock:
        return ModifierFlag::capsLock;
    default:
        return 0;
    }
}

} // namespace kvip::xkb
