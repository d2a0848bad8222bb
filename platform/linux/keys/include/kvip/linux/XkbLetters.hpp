#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <xkbcommon/xkbcommon.h>

namespace kvip::xkb {

// The level-1 character of the key with this position code on `group` of `keymap`; when that
// group types no Latin letters (Cyrillic, Greek, ...), on the first group that does.
std::optional<std::string> plainCharacterOnKeymap(xkb_keymap* keymap, xkb_layout_index_t group,
                                                  std::uint16_t keyCode);

} // namespace kvip::xkb
