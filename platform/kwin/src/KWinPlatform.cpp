/*
 * Assembles the KWin backend and hands it out as a Platform. One Parts object owns the services
 * and wires them together: the script bridge feeds the pointer monitors and the workspace, while
 * the Wayland session supplies modifiers and activation tokens. makeKWinPlatform() builds the
 * whole set first and then keeps it only if the Wayland connection exists.
 */
#include "kvip/kwin/KWinPlatform.hpp"

#include "KWinKeyboardLayout.hpp"
#include "KWinOwner.hpp"
#include "MonotonicClock.hpp"
#include "ProgramIdentity.hpp"
#include "ScriptBridge.hpp"
#include "ScriptLoader.hpp"
#include "ScriptPointerMonitors.hpp"
#include "ScriptWorkspace.hpp"
#include "SyslogSystemLog.hpp"
#include "WaylandServices.hpp"
#include "XdgAutostartLoginItem.hpp"
#include "kvip/kwin/LayerGlowOverlay.hpp"
#include "kvip/kwin/ScriptInterface.hpp"
#include "kvip/kwin/WaylandSession.hpp"

#include <QString>

namespace kvip {

namespace {

class KWinPlatform : public Platform {
public:
    // Declared in the order they are made; each uses only those above it. The loader comes
    // last, so that everything listens before the script can call, and goes first at quit,
    // unloading the script.
    struct Parts {
        SyslogSystemLog log{programLogIdentifier};
        kwin::WaylandSession wayland{log};
        MonotonicClock clock;
        kwin::KWinOwner kwin;
        kwin::ScriptBridge bridge{kwin, log, kwin::pollRenewal};
        kwin::LayerGlowOverlay glow;
        // The lambdas keep the address of this Parts, so it must stay where it was made. What they
        // call, wayland and glow, is declared above and therefore outlives the monitors.
        kwin::ScriptPointerMonitors pointer{bridge, clock,
                                            [this] { return wayland.modifierFlags(); },
                                            [this](Point at) { glow.moveTo(at); }};
        NoKeyState keys;
        kwin::KWinKeyboardLayout layout;
        kwin::ScriptWorkspace workspace{
            bridge, log, [this](const std::string& appID, std::function<void(std::string)> done) {
                wayland.requestActivationToken(appID, std::move(done));
            }};
        XdgAutostartLoginItem loginItem{programApplicationID, "Kvip AI", programCommand,
                                        runningProgram()};
        NoEmbeddingTray trayProbe;
        kwin::ScriptLoader loader{kwin, log, kwin::shippedScriptFile(),
                                  QString::fromLatin1(kwin::scriptPluginName)};
    };

    KWinPlatform() : parts_(std::make_unique<Parts>()) {
        // Logged only when the restricted interfaces were granted; when they were not,
        // desktopShortfall() reports that wider lack instead.
        if (parts_->wayland.restrictedInterfacesGranted() && !parts_->wayland.modifiersKnown())
            parts_->log.log("Kvip AI: KWin oplyser ikke de holdte ændringstaster (keystate før "
                            "version 5); et kvip udløser handlingen uden ændringstast");
    }

    Services services() const override {
        Parts& p = *parts_;
        // Plain pointers into parts_, valid only while this platform lives. The closing null is
        // statusPanel: no panel draws the status item here.
        return Services{&p.workspace, &p.pointer, &p.keys,      &p.layout, &p.loginItem,
                        &p.log,       &p.clock,   &p.trayProbe, &p.glow,   nullptr};
    }

    DesktopShortfall desktopShortfall() const override {
        // A shortfall is reported, not fatal: the platform is still made without these interfaces.
        return parts_->wayland.restrictedInterfacesGranted()
                   ? DesktopShortfall::none
                   : DesktopShortfall::kwinInterfacesNotGranted;
    }

    bool connected() const { return parts_->wayland.connected(); }

private:
    std::unique_ptr<Parts> parts_;
};

} // namespace

std::unique_ptr<Platform> makeKWinPlatform(std::string* error) {
    auto platform = std::make_unique<KWinPlatform>();
    // On failure the finished platform is destroyed on return, which also gives up the bridge's
    // bus name.
    if (!platform->connected()) {
        if (error)
            *error = "ingen forbindelse til Wayland-skærmen (WAYLAND_DISPLAY)";
        return nullptr;
    }
    return platform;
}

} // namespace kvip
