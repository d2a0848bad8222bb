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
    // Whether this desktop lets the program read which keys are held while another program's
    // window has the focus: on X11 any client may; GNOME on Wayland lets no client.
    virtual bool canReadHeldKeys() const = 0;
    // The codes among `codes` whose keys are down now, read in one query of the key state;
    // none where held keys cannot be read.
    virtual std::unordered_set<std::uint16_t>
    keysDown(const std::vector<std::uint16_t>& codes) const = 0;
};

} // namespace kvip
