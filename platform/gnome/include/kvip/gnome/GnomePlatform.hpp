#pragma once

// The GNOME backend for Wayland sessions: every platform service, over the bus interface of the
// Kvip AI GNOME Shell extension (kvip-ai@kvip.dk) where the shell withholds them from ordinary
// clients, and through GIO where every Linux desktop offers them.

#include "kvip/platform/Services.hpp"

#include <memory>

namespace kvip {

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

    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
};

} // namespace kvip
