/*
 * Finds the character a key types without modifiers. The position code becomes an xkb key code, a
 * group without Latin letters is swapped for the first group that has them, and the key's keysym
 * is converted to UTF-8. When no group is Latin, the requested one is kept.
 */
#include "kvip/linux/XkbLetters.hpp"

#include "kvip/linux/KeyPositions.hpp"

#include <array>

namespace kvip::xkb {

namespace {

// Position codes of the 26 letter keys; the gaps are other keys, such as 10 (the ISO key) and 18
// (the digit 1).
constexpr std::array<std::uint16_t, 26> letterPositions = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 31, 32, 34, 35, 37, 38, 40, 45, 46};

xkb_keysym_t plainKeysym(xkb_keymap* keymap, std::uint8_t keycode, xkb_layout_index_t group) {
    const xkb_keysym_t* syms = nullptr;
    // A level with several keysyms counts as having none.
    return xkb_keymap_key_get_syms_by_level(keymap, keycode, group, 0, &syms) == 1
               ? syms[0]
               : XKB_KEY_NoSymbol;
}

// A group types Latin letters when most letter keys give a to z (French and German move a
// few, Russian and Greek give none).
bool typesLatinLetters(xkb_keymap* keymap, xkb_layout_index_t group) {
    int latin = 0;
    for (std::uint16_t position : letterPositions) {
        const xkb_keysym_t sym = plainKeysym(keymap, *keycodeOfPosition(position), group);
        latin += sym >= XKB_KEY_a && sym <= XKB_KEY_z;
    }
    // At least 14 of the 26 have to match.
    return latin > static_cast<int>(letterPositions.size()) / 2;
}

} // namespace

std::optional<std::string> plainCharacterOnKeymap(xkb_keymap* keymap, xkb_layout_index_t group,
                                                  std::uint16_t keyCode) {
    const auto keycode = keycodeOfPosition(keyCode);
    if (!keycode || !keymap)
        return std::nullopt;
    if (!typesLatinLetters(keymap, group)) {
        const xkb_layout_index_t groups = xkb_keymap_num_layouts(keymap);
        for (xkb_layout_index_t candidate = 0; candidate < groups; ++candidate) {
            if (typesLatinLetters(keymap, candidate)) {
                group = candidate;
                break;
            }
        }
    }
    char text[8];
    const int size = xkb_keysym_to_utf8(plainKeysym(keymap, *keycode, group), text, sizeof text);
    // The size includes the closing null byte, so "a" gives 2; 0 means the keysym has no
    // character.
    if (size <= 1)
        return std::nullopt; // no character (dead keys, modifiers)
    return std::string(text, static_cast<std::size_t>(size - 1));
}

} // namespace kvip::xkb
