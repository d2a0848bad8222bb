#pragma once

// The small services that under Wayland (GNOME, KDE Plasma) have one fixed answer.

#include "kvip/platform/KeyState.hpp"
#include "kvip/platform/SystemTrayProbe.hpp"

namespace kvip {

// A Wayland client cannot read which keys are down outside its own focused windows, and neither
// GNOME Shell nor KWin offers a way that leaves the keys to the other windows, so letter
// variants of actions need an X11 session.
class NoKeyState : public KeyState {
public:
    bool canReadHeldKeys() const override { return false; }
    std::unordered_set<std::uint16_t> keysDown(const std::vector<std::uint16_t>&) const override {
        return {};
    }
};

// Wayland has no tray that embeds icons: GNOME's extension draws a panel button instead, and on
// KDE Plasma the program's icon is a StatusNotifierItem.
class NoEmbeddingTray : public SystemTrayProbe {
public:
    bool embeddingTrayPresent() const override { return false; }
};

} // namespace kvip
