#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kvip {

class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The plain character (no modifier, UTF-8) that the key with this position code types on
    // the current Latin-capable layout, or none.
    virtual std::optional<std::string> plainCharacter(std::uint16_t keyCode) const = 0;
};

} // namespace kvip
