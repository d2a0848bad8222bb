#pragma once

// The small services that under Wayland have one fixed answer, whatever the desktop.

#include "kvip/platform/KeyState.hpp"
#include "kvip/platform/SystemTrayProbe.hpp"

namespace kvip {

// A Wayland client cannot read which keys are down outside its own focused windows, and no
// desktop offers a way either, so letter variants of actions need an X11 session.
class NoKeyState : public KeyState {
public:
    bool canReadHeldKeys() const override { return false; }
    std::unordered_set<std::uint16_t> keysDown(const std::vector<std::uint16_t>&) const override {
        return {};
    }
};

// Wayland has no tray that embeds icons (XEmbed); a panel shows a status item or nothing.
class NoEmbeddingTray : public SystemTrayProbe {
public:
    bool embeddingTrayPresent() const override { return false; }
};

} // namespace kvip
