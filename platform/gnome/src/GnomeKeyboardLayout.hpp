#pragma once

#include "GLibPointers.hpp"
#include "kvip/linux/NamedKeymap.hpp"
#include "kvip/platform/KeyboardLayout.hpp"

#include <gio/gio.h>

namespace kvip::gnome {

// The keyboard layouts the user chose in GNOME (org.gnome.desktop.input-sources: the xkb
// sources in order, and the xkb options), as one keymap of those groups, rebuilt when the
// setting changes. Without the schema the keymap is xkbcommon's default.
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
    xkb::NamedKeymap keymap_;
};

} // namespace kvip::gnome
