#pragma once

#include "kvip/platform/SystemLog.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kvip::kwin {

// The program's own connection to KWin's Wayland server, beside Qt's: Qt offers neither the held
// modifiers (org_kde_kwin_keystate) nor an activation token for another application. Its events
// are read on the main thread when the socket has data; nothing here waits on the compositor but
// the bounded round trips of the start.
class WaylandSession {
public:
    explicit WaylandSession(SystemLog& log);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool connected() const;
    // KWin offers its restricted interfaces (keystate, plasma window management) only to a
    // program whose desktop entry lists them.
    bool restrictedInterfacesGranted() const;
    // Keystate of version 5 or later reports the held modifiers; an older one only the locks.
    bool modifiersKnown() const;
    // The ModifierFlag bits (kvip/platform/ModifierFlags.hpp) held now; AltGr counts as option,
    // as on X11.
    std::uint64_t modifierFlags() const;
    // An xdg_activation_v1 token for launching appID (no surface, set_app_id); `done` runs once
    // on the main thread, with an empty string when none could be had.
    void requestActivationToken(const std::string& appID, std::function<void(std::string)> done);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace kvip::kwin
