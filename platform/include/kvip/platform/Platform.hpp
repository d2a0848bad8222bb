#pragma once

#include "kvip/platform/Services.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kvip {

enum class DesktopShortfall {
    none,
    // GNOME: the program's Shell extension is not loaded; no pointer, no application is seen.
    gnomeExtensionMissing,
    // KDE Plasma: KWin did not grant the restricted Wayland interfaces (held modifiers, window
    // management) to this executable: it runs from elsewhere than its installed desktop entry.
    kwinInterfacesNotGranted,
    // A Wayland desktop no backend serves (sway, Hyprland …): only Xwayland's windows are seen.
    desktopUnsupported,
};

// One desktop's platform: every service the program runs on, made and owned by its backend
// (platform/<name>/), which the backend list (platform/backends/) picks for the session.
class Platform {
public:
    virtual ~Platform() = default;

    // The services; they live as long as this platform.
    virtual Services services() const = 0;
    // What the program lacks on this desktop, as found at start (the program says so in its log
    // and in a line of the settings window): none, or what keeps shakes from being seen.
    virtual DesktopShortfall desktopShortfall() const { return DesktopShortfall::none; }

    // Called on the main thread when the connection to the desktop breaks for good (the X
    // server went away); every service is dead from then on and the program must leave without
    // reaching for them. Set by the program once it has what must be saved first.
    std::function<void()> onDisplayLost;
};

// A backend as the program's start sees it.
struct Backend {
    const char* name;
    // Whether it serves the session the program runs in (read from the environment).
    bool (*servesSession)();
    // Makes its platform on the main thread, once the QGuiApplication exists. None, with a
    // sentence for the user in `error`, when it cannot.
    std::unique_ptr<Platform> (*makePlatform)(std::string* error);
};

} // namespace kvip
