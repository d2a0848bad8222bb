#pragma once

// The Linux (X11) backend: every platform service, made and owned in one place.

#include "kvip/platform/Services.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kvip {

// Prepares the process environment for GLib and QtDBus. Call first in main(), before any GLib,
// GIO or Qt call, because GLib reads these variables once:
// - adds the Flatpak and Snap export folders to XDG_DATA_DIRS when they exist and are missing,
//   so their applications can be found;
// - when DBUS_SESSION_BUS_ADDRESS is unset, points it at $XDG_RUNTIME_DIR/bus when that socket
//   exists, else sets it to "disabled:", so neither GDBus nor QtDBus auto-launches a session
//   bus of its own (a stray daemon that would outlive the program).
void initializeLinuxBackend();

class LinuxPlatform {
public:
    // The platform on the X display of $DISPLAY; null with a message in `error` when there is
    // none. Make it on the main thread after the QGuiApplication.
    static std::unique_ptr<LinuxPlatform> create(std::string* error);
    ~LinuxPlatform();
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    // The services; they live as long as this platform.
    Services services() const;
    // The folder of the program's settings: $XDG_CONFIG_HOME/kvip-ai (~/.config/kvip-ai).
    static std::string settingsDirectory();

    // Called on the main thread when the X server connection breaks; every service is dead
    // from then on.
    std::function<void()> onDisplayLost;

    struct Parts;

private:
    explicit LinuxPlatform(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

} // namespace kvip
