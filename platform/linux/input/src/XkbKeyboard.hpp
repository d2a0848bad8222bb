#pragma once

// The core keyboard as the server sees it: its live keymap (rebuilt when the layout or the
// modifier map changes) and its state (modifiers and group), followed through XKB events.

#include "kvip/linux/XConnection.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace kvip::x11 {

class XkbKeyboard {
public:
    // Without the XKB extension the keyboard is not valid() and every query answers "nothing".
    explicit XkbKeyboard(XConnection& connection);
    ~XkbKeyboard();
    XkbKeyboard(const XkbKeyboard&) = delete;
    XkbKeyboard& operator=(const XkbKeyboard&) = delete;

    bool valid() const { return keymap_ != nullptr; }
    xkb_keymap* keymap() const { return keymap_.get(); }
    // The effective group (layout index) now.
    xkb_layout_index_t group() const;
    // The kvip::ModifierFlag bits of the modifiers held now.
    std::uint64_t modifierFlags() const { return modifierFlags_; }

private:
    void handle(const xcb_generic_event_t& event);
    void rebuild();
    void mapModifiers();
    void updateModifierFlags();

    XConnection& connection_;
    int handlerId_ = 0;
    std::uint8_t xkbEvent_ = 0;
    std::int32_t deviceId_ = -1;
    std::unique_ptr<xkb_context, void (*)(xkb_context*)> context_;
    std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> keymap_;
    std::unique_ptr<xkb_state, void (*)(xkb_state*)> state_;
    // ModifierFlag bits of each real modifier (Shift, Lock, Control, Mod1..Mod5).
    std::array<std::uint64_t, 8> flagsOfModifier_{};
    // Worked out when the state changes, not per pointer event that reads it.
    std::uint64_t modifierFlags_ = 0;
};

} // namespace kvip::x11
