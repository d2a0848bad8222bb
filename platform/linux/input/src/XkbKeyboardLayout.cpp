/*
 * Answers which character a position code types without modifiers, from the live keymap and
 * current group of its own XkbKeyboard; without a keymap there is no answer.
 */
#include "kvip/linux/XkbKeyboardLayout.hpp"

#include "XkbKeyboard.hpp"
#include "kvip/linux/XkbLetters.hpp"

namespace kvip::x11 {

XkbKeyboardLayout::XkbKeyboardLayout(XConnection& connection)
    : keyboard_(std::make_unique<XkbKeyboard>(connection)) {}

XkbKeyboardLayout::~XkbKeyboardLayout() = default;

std::optional<std::string> XkbKeyboardLayout::plainCharacter(std::uint16_t keyCode) const {
    xkb_keymap* keymap = keyboard_->keymap();
    return keymap ? xkb::plainCharacterOnKeymap(keymap, keyboard_->group(), keyCode) : std::nullopt;
}

} // namespace kvip::x11
