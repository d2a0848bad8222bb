#pragma once

// The GNOME backend for Wayland sessions: every platform service, over the bus interface of the
// Kvip AI GNOME Shell extension (kvip-ai@kvip.dk) where the shell withholds them from ordinary
// clients, and through GIO where every Linux desktop offers them.

#include "kvip/platform/Services.hpp"

#include <memory>

namespace kvip {

// Whether the desktop session is a Wayland one: XDG_SESSION_TYPE says so, or, where it is not
// set, WAYLAND_DISPLAY names a compositor.
bool waylandSession();

class GnomePlatform {
public:
    // Make on the main thread after the QGuiApplication. It follows the extension from then on:
    // while the extension is away, no pointer events arrive and no application counts as in
    // front or running, and nothing else changes.
    GnomePlatform();
    ~GnomePlatform();
    GnomePlatform(const GnomePlatform&) = delete;
    GnomePlatform& operator=(const GnomePlatform&) = delete;

    // The services; they live as long as this platform.
    Services services() const;
    // Whether the extension owns its bus name now (checked at start; the platform follows it
    // from then on by itself).
    static bool extensionPresent();

    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
};

} // namespace kvip
