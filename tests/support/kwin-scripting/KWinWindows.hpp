#pragma once

// KWin's windows as its scripting shows them, for assertions and for arranging a test's desktop.

#include "KWinScripting.hpp"

#include <QRect>
#include <optional>
#include <string>
#include <vector>

namespace kvip::testing {

struct KWinWindow {
    std::string appID; // desktopFileName: the Wayland app id
    std::string caption;
    int pid = 0;
    int layer = 0; // KWin::Layer
    bool active = false;
    QRect frame;
};

// KWin::Layer::OverlayLayer, where KWin puts layer-shell surfaces of the overlay layer.
inline constexpr int kwinOverlayLayer = 9;

// Every window KWin manages, from the bottom of its stacking order to the top (closed windows
// it still keeps for an animation left out); nullopt when KWin did not answer.
std::optional<std::vector<KWinWindow>> kwinWindows(KWinScripting& kwin);
// The app id of the active window; "" for none, nullopt when KWin did not answer.
std::optional<std::string> activeApp(KWinScripting& kwin);
// Runs `statement` in KWin with `w` the app's first window; false when it has none.
bool onWindowOf(KWinScripting& kwin, const std::string& appID, const std::string& statement);
// Makes the app's window the active one, as a user's click would, until KWin says it is (a
// window KWin has just mapped may not take it yet); false when it did not within `timeoutMs`.
bool bringToFront(KWinScripting& kwin, const std::string& appID, int timeoutMs);

} // namespace kvip::testing
