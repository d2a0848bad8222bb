#pragma once

// The small services that on GNOME under Wayland have one fixed answer.

#include "kvip/platform/KeyState.hpp"
#include "kvip/platform/SystemTrayProbe.hpp"

namespace kvip::gnome {

// A Wayland client cannot read which keys are down outside its own focused windows, and the
// shell offers no way either, so letter variants of actions need an X11 session.
class NoKeyState : public KeyState {
public:
    bool canReadHeldKeys() const override { return false; }
    std::unordered_set<std::uint16_t> keysDown(const std::vector<std::uint16_t>&) const override {
        return {};
    }
};

// GNOME has no tray that embeds icons; the extension's panel button stands in for one.
class NoEmbeddingTray : public SystemTrayProbe {
public:
    bool embeddingTrayPresent() const override { return false; }
};

} // namespace kvip::gnome
