#pragma once

#include "kvip/core/ShakeAction.hpp"
#include "kvip/platform/KeyboardLayout.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace kvip::Keyboard {

// The letter "A" to "Z" that the key types on the current layout, or none.
std::optional<std::string> letter(const KeyboardLayout& layout, std::uint16_t keyCode);
// An action's short label, such as "⌥ + M + kvip".
std::string label(const KeyboardLayout& layout, const ShakeAction& action);

} // namespace kvip::Keyboard
