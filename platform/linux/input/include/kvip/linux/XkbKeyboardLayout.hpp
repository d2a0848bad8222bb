#pragma once

#include "kvip/platform/KeyboardLayout.hpp"

#include <memory>

namespace kvip::x11 {

class XConnection;
class XkbKeyboard;

// The characters of the server's live keymap, on the group in use (followed as it changes).
// The connection must outlive it.
class XkbKeyboardLayout : public KeyboardLayout {
public:
    explicit XkbKeyboardLayout(XConnection& connection);
    ~XkbKeyboardLayout() override;

    // The level-1 character of the key on the current group; when that group types no Latin
    // letters (Cyrillic, Greek, ...), on the first group that does.
    std::optional<std::string> plainCharacter(std::uint16_t keyCode) const override;

private:
    std::unique_ptr<XkbKeyboard> keyboard_;
};

} // namespace kvip::x11
