/*
 * Makes the services the program runs on under GNOME and hands them out as plain pointers. They
 * all live in one Parts object owned by the platform, so the pointers are good only as long as the
 * platform. The parts that talk to the shell share one connection.
 */
#include "kvip/gnome/GnomePlatform.hpp"

#include "GnomeKeyboardLayout.hpp"
#include "MonotonicClock.hpp"
#include "ProgramIdentity.hpp"
#include "ShellGlowOverlay.hpp"
#include "ShellPointerMonitors.hpp"
#include "ShellStatusPanel.hpp"
#include "ShellWorkspace.hpp"
#include "SyslogSystemLog.hpp"
#include "WaylandServices.hpp"
#include "XdgAutostartLoginItem.hpp"
#include "kvip/gnome/ShellConnection.hpp"

namespace kvip {

// Declared in the order they are made; each uses only those above it.
struct GnomePlatform::Parts {
    SyslogSystemLog log{programLogIdentifier};
    // Destroyed after pointer, workspace, glow and panel, which keep references to it.
    gnome::ShellConnection shell{log};
    MonotonicClock clock;
    gnome::ShellPointerMonitors pointer{shell};
    NoKeyState keys;
    gnome::GnomeKeyboardLayout layout;
    gnome::ShellWorkspace workspace{shell, log};
    XdgAutostartLoginItem loginItem{programApplicationID, "Kvip AI", programCommand,
                                    runningProgram()};
    NoEmbeddingTray trayProbe;
    gnome::ShellGlowOverlay glow{shell};
    gnome::ShellStatusPanel panel{shell};
};

GnomePlatform::GnomePlatform()
    : extensionMissing_(!gnome::shellExtensionPresent()), parts_(std::make_unique<Parts>()) {}

// Defaulted here because destroying parts_ needs the complete Parts type.
GnomePlatform::~GnomePlatform() = default;

Services GnomePlatform::services() const {
    Parts& p = *parts_;
    // Matched by position, so the order follows Services, not Parts.
    return Services{&p.workspace, &p.pointer, &p.keys,      &p.layout, &p.loginItem,
                    &p.log,       &p.clock,   &p.trayProbe, &p.glow,   &p.panel};
}

// A missing extension does not fail the making; the error string is left untouched.
std::unique_ptr<Platform> makeGnomePlatform(std::string*) {
    return std::make_unique<GnomePlatform>();
}

} // namespace kvip
