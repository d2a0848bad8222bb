#pragma once

// The Linux (X11) backend: every platform service, made and owned in one place.

#include "kvip/linux/SessionEnvironment.hpp"
#include "kvip/platform/Platform.hpp"

#include <memory>
#include <string>

namespace kvip {

class LinuxPlatform : public Platform {
public:
    // The platform on the X display of $DISPLAY; null with a message in `error` when there is
    // none. Make it on the main thread after the QGuiApplication. It calls onDisplayLost when
    // the X server connection breaks.
    static std::unique_ptr<LinuxPlatform> create(std::string* error);
    ~LinuxPlatform() override;
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    Services services() const override;
    // The folder of the program's settings: $XDG_CONFIG_HOME/kvip-ai (~/.config/kvip-ai).
    static std::string settingsDirectory();

    struct Parts;

private:
    explicit LinuxPlatform(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

std::unique_ptr<Platform> makeX11Platform(std::string* error);

// The X11 backend: the X display of every session that is not a Wayland one.
inline constexpr Backend x11Backend{"x11", &x11Session, &makeX11Platform};

} // namespace kvip
