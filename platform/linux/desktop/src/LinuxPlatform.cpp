/*
 * Builds the X11 platform services around one X connection. create() opens the connection and
 * hands it to Parts, which constructs the services on it; without a connection it returns null
 * and, if asked, a message. services() gives out pointers into Parts, so they are valid only while
 * the LinuxPlatform lives.
 */
#include "kvip/linux/LinuxPlatform.hpp"

#include "LinuxWorkspace.hpp"
#include "MonotonicClock.hpp"
#include "ProgramIdentity.hpp"
#include "SyslogSystemLog.hpp"
#include "WindowGlowOverlay.hpp"
#include "X11Compositor.hpp"
#include "XdgAutostartLoginItem.hpp"
#include "kvip/linux/XConnection.hpp"
#include "kvip/linux/XInputPointerMonitors.hpp"
#include "kvip/linux/XKeyState.hpp"
#include "kvip/linux/XkbKeyboardLayout.hpp"
#include "kvip/platform/UserDirectories.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

namespace kvip {

namespace {

// Falls back to 1.0 without a primary screen. The ratio is read once, when the pointer monitors
// are constructed.
double pixelsPerPoint() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

// Declared in the order they are made; each uses only those above it.
struct LinuxPlatform::Parts {
    // Members are destroyed in reverse order, so the connection outlives the services made from
    // it.
    std::unique_ptr<x11::XConnection> x;
    SyslogSystemLog log{programLogIdentifier};
    MonotonicClock clock;
    x11::XInputPointerMonitors pointer{*x, pixelsPerPoint()};
    x11::XKeyState keys{*x};
    x11::XkbKeyboardLayout layout{*x};
    LinuxWorkspace workspace{*x, log};
    XdgAutostartLoginItem loginItem{programApplicationID, "Kvip AI", programCommand,
                                    runningProgram()};
    X11Compositor compositor{*x};
    X11SystemTrayProbe trayProbe{*x};
    // The callback captures `this`, so a Parts must stay at one address; it is held through a
    // unique_ptr and not moved.
    WindowGlowOverlay glow{compositor, [this] { return pointer.mouseLocation(); }};

    explicit Parts(std::unique_ptr<x11::XConnection> connection) : x(std::move(connection)) {}
};

std::unique_ptr<LinuxPlatform> LinuxPlatform::create(std::string* error) {
    auto x = x11::XConnection::open();
    if (!x) {
        // An empty DISPLAY is reported like an unset one.
        const char* display = std::getenv("DISPLAY");
        if (error)
            *error = display && display[0]
                         ? "cannot connect to the X display \"" + std::string(display) + "\""
                         : std::string("no X display: DISPLAY is not set");
        return nullptr;
    }
    std::unique_ptr<LinuxPlatform> platform(
        new LinuxPlatform(std::make_unique<Parts>(std::move(x))));
    // onDisplayLost is looked up when the connection is lost, so it can be set after create() has
    // returned.
    platform->parts_->x->onConnectionLost = [platform = platform.get()] {
        if (platform->onDisplayLost)
            platform->onDisplayLost();
    };
    return platform;
}

LinuxPlatform::LinuxPlatform(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Defined here, where Parts is a complete type, because the unique_ptr has to delete it.
LinuxPlatform::~LinuxPlatform() = default;

Services LinuxPlatform::services() const {
    Parts& p = *parts_;
    return Services{&p.workspace, &p.pointer, &p.keys,      &p.layout, &p.loginItem,
                    &p.log,       &p.clock,   &p.trayProbe, &p.glow};
}

std::unique_ptr<Platform> makeX11Platform(std::string* error) {
    return LinuxPlatform::create(error);
}

std::string LinuxPlatform::settingsDirectory() {
    return UserDirectories::current().programConfig();
}

} // namespace kvip
