#pragma once

#include "kvip/platform/Clock.hpp"
#include "kvip/platform/GlowOverlay.hpp"
#include "kvip/platform/KeyState.hpp"
#include "kvip/platform/KeyboardLayout.hpp"
#include "kvip/platform/LoginItem.hpp"
#include "kvip/platform/PointerEvents.hpp"
#include "kvip/platform/StatusPanel.hpp"
#include "kvip/platform/SystemLog.hpp"
#include "kvip/platform/SystemTrayProbe.hpp"
#include "kvip/platform/Workspace.hpp"

namespace kvip {

// The platform services the program runs on, as a backend (or a test's fake platform) hands them
// to the program's main and its AppDelegate; every other component is given by name the services
// it uses. The owner keeps every service alive for as long as the components that use it.
struct Services {
    Workspace* workspace = nullptr;
    PointerMonitors* pointer = nullptr;
    KeyState* keys = nullptr;
    KeyboardLayout* layout = nullptr;
    LoginItem* loginItem = nullptr;
    SystemLog* log = nullptr;
    Clock* clock = nullptr;
    SystemTrayProbe* trayProbe = nullptr;
    // The glow: a window of the program's own (X11) or drawn by the desktop (GNOME Shell).
    GlowOverlay* glowOverlay = nullptr;
    // Where the desktop draws the status item itself (GNOME Shell); null where the program
    // shows a tray icon (X11).
    StatusPanel* statusPanel = nullptr;
};

} // namespace kvip
