#pragma once

#include "kvip/platform/KeyState.hpp"

namespace kvip::x11 {

class XConnection;

// Key state from the X server's keymap query. The connection must outlive it.
class XKeyState : public KeyState {
public:
    explicit XKeyState(XConnection& connection) : connection_(connection) {}

    // X11 lets every client read the keyboard state.
    bool canReadHeldKeys() const override { return true; }
    std::unordered_set<std::uint16_t>
    keysDown(const std::vector<std::uint16_t>& codes) const override;

private:
    XConnection& connection_;
};

} // namespace kvip::x11
