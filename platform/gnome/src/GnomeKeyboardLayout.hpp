#pragma once

#include "GLibPointers.hpp"
#include "kvip/platform/KeyboardLayout.hpp"

#include <gio/gio.h>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace kvip::gnome {

// The keyboard layouts the user chose in GNOME (org.gnome.desktop.input-sources: the xkb
// sources in order, and the xkb options), as one keymap of those groups, rebuilt when the
// setting changes. A Wayland client learns the compositor's keymap only while it has the
// keyboard focus, so the setting is read instead; its first source stands for the current one.
// Without the schema the keymap is xkbcommon's default (the XKB_DEFAULT_* variables, else us).
class GnomeKeyboardLayout : public KeyboardLayout {
public:
    GnomeKeyboardLayout();
    ~GnomeKeyboardLayout() override;
    GnomeKeyboardLayout(const GnomeKeyboardLayout&) = delete;
    GnomeKeyboardLayout& operator=(const GnomeKeyboardLayout&) = delete;

    std::optional<std::string> plainCharacter(std::uint16_t keyCode) const override;

private:
    void rebuild();

    glib::Object<GSettings> sources_; // null without the schema
    gulong changedHandler_ = 0;
    std::unique_ptr<xkb_context, void (*)(xkb_context*)> context_;
    std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> keymap_;
};

} // namespace kvip::gnome
