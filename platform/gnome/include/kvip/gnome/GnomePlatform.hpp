#pragma once

// The GNOME backend for Wayland sessions: every platform service, over the bus interface of the
// Kvip AI GNOME Shell extension (kvip-ai@kvip.dk) where the shell withholds them from ordinary
// clients, and through GIO where every Linux desktop offers them.

#include "kvip/linux/SessionEnvironment.hpp"
#include "kvip/platform/Platform.hpp"

#include <memory>
#include <string>

namespace kvip {

class GnomePlatform : public Platform {
public:
    // Make on the main thread after the QGuiApplication. It follows the extension from then on:
    // while the extension is away, no pointer events arrive and no application counts as in
    // front or running, and nothing else changes.
    GnomePlatform();
    ~GnomePlatform() override;
    GnomePlatform(const GnomePlatform&) = delete;
    GnomePlatform& operator=(const GnomePlatform&) = delete;

    Services services() const override;
    // Whether the extension owned its bus name when the platform was made.
    DesktopShortfall desktopShortfall() const override {
        return extensionMissing_ ? DesktopShortfall::gnomeExtensionMissing : DesktopShortfall::none;
    }

    struct Parts;

private:
    bool extensionMissing_;
    std::unique_ptr<Parts> parts_;
};

std::unique_ptr<Platform> makeGnomePlatform(std::string* error);

// The GNOME backend: Wayland sessions of GNOME Shell.
inline constexpr Backend gnomeBackend{"gnome", &gnomeSession, &makeGnomePlatform};

} // namespace kvip
