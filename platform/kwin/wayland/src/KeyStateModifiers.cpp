#include "KeyStateModifiers.hpp"

#include "keystate-client-protocol.h"
#include "kvip/linux/ModifierKeysyms.hpp"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace kvip::kwin {

namespace {

// The keysym behind each key of the protocol: KWin reports alt for Mod1, meta for Mod4 (the
// Super key) and altgr for Mod5 (the level-three shift).
xkb_keysym_t keysymOfKey(std::uint32_t key) {
    switch (key) {
    case ORG_KDE_KWIN_KEYSTATE_KEY_CAPSLOCK:
        return XKB_KEY_Caps_Lock;
    case ORG_KDE_KWIN_KEYSTATE_KEY_NUMLOCK:
        return XKB_KEY_Num_Lock;
    case ORG_KDE_KWIN_KEYSTATE_KEY_SCROLLLOCK:
        return XKB_KEY_Scroll_Lock;
    case ORG_KDE_KWIN_KEYSTATE_KEY_ALT:
        return XKB_KEY_Alt_L;
    case ORG_KDE_KWIN_KEYSTATE_KEY_CONTROL:
        return XKB_KEY_Control_L;
    case ORG_KDE_KWIN_KEYSTATE_KEY_SHIFT:
        return XKB_KEY_Shift_L;
    case ORG_KDE_KWIN_KEYSTATE_KEY_META:
        return XKB_KEY_Super_L;
    case ORG_KDE_KWIN_KEYSTATE_KEY_ALTGR:
        return XKB_KEY_ISO_Level3_Shift;
    default:
        return XKB_KEY_NoSymbol;
    }
}

} // namespace

std::uint64_t modifierFlagOfKeyStateKey(std::uint32_t key) {
    return xkb::modifierFlagOfKeysym(keysymOfKey(key));
}

KeyStateModifiers::KeyStateModifiers(org_kde_kwin_keystate* keystate, std::uint32_t version)
    : keystate_(keystate), version_(version) {
    static const org_kde_kwin_keystate_listener listener = {&KeyStateModifiers::stateChanged};
    org_kde_kwin_keystate_add_listener(keystate_, &listener, this);
    org_kde_kwin_keystate_fetchStates(keystate_);
}

KeyStateModifiers::~KeyStateModifiers() {
    if (version_ >= ORG_KDE_KWIN_KEYSTATE_DESTROY_SINCE_VERSION)
        org_kde_kwin_keystate_destroy(keystate_);
    else
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(keystate_));
}

void KeyStateModifiers::stateChanged(void* data, org_kde_kwin_keystate*, std::uint32_t key,
                                     std::uint32_t state) {
    auto& self = *static_cast<KeyStateModifiers*>(data);
    if (key >= self.states_.size())
        return; // a key of a later version
    self.states_[key] = state;
    // A latched or locked modifier is in effect as much as a pressed one, as on X11.
    self.flags_ = 0;
    for (std::uint32_t k = 0; k < self.states_.size(); ++k)
        if (self.states_[k] != ORG_KDE_KWIN_KEYSTATE_STATE_UNLOCKED)
            self.flags_ |= modifierFlagOfKeyStateKey(k);
}

} // namespace kvip::kwin
