#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace kvip {

// Key codes are position codes of the ANSI layout (A 0, S 1, ..., M 46, ` 50); a backend
// translates them to its own key numbers.
class KeyState {
public:
    virtual ~KeyState() = default;
    // Whether the program may read the key state (without asking the user). On X11 any client
    // may, so the X11 backend always grants it.
    virtual bool listenAccessGranted() const = 0;
    // Asks the user for access; true when it is granted.
    virtual bool requestListenAccess() = 0;
    // Whether asking can ever grant access; false where the desktop offers no such permission
    // (GNOME on Wayland lets no client read keys held for other windows).
    virtual bool canRequestListenAccess() const { return true; }
    // The codes among `codes` whose keys are down now, read in one query of the key state.
    virtual std::unordered_set<std::uint16_t>
    keysDown(const std::vector<std::uint16_t>& codes) const = 0;
};

} // namespace kvip
