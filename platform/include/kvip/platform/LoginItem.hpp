#pragma once

#include "kvip/platform/PlatformError.hpp"

#include <cstdint>
#include <optional>

namespace kvip {

// `notFound`: an entry is switched on, but it starts no copy of this program (one moved or
// installed elsewhere since).
enum class LoginItemStatus : std::uint8_t { notRegistered, enabled, notFound };

// The program's own start-at-login registration (on Linux its XDG autostart entry,
// ~/.config/autostart/dk.kvip.KvipAI.desktop).
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual LoginItemStatus status() = 0;
    // Each returns the system's error on failure.
    virtual std::optional<PlatformError> registerItem() = 0;
    virtual std::optional<PlatformError> unregisterItem() = 0;
};

} // namespace kvip
