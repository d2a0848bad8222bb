#pragma once

#include "kvip/platform/PlatformError.hpp"

#include <cstdint>
#include <optional>

namespace kvip {

// `requiresApproval`: registered, but the system waits for the user to allow it; `notFound`:
// the system knows no such item. The XDG autostart backend reports only enabled or
// notRegistered.
enum class LoginItemStatus : std::uint8_t {
    notRegistered = 0,
    enabled = 1,
    requiresApproval = 2,
    notFound = 3
};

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
