#include "UnsupportedDesktopPlatform.hpp"

#include "GioWorkspace.hpp"
#include "MonotonicClock.hpp"
#include "ProgramIdentity.hpp"
#include "SyslogSystemLog.hpp"
#include "WaylandServices.hpp"
#include "XdgAutostartLoginItem.hpp"
#include "kvip/linux/NamedKeymap.hpp"

namespace kvip {

namespace {

// The installed applications without their windows: none is seen in front or running, and
// none can be raised. Only a shake opens applications, and none is recognised here.
class EntriesOnlyWorkspace : public GioWorkspace {
public:
    using GioWorkspace::GioWorkspace;

    std::optional<std::string> frontmostAppID(const std::vector<std::string>&) override {
        return std::nullopt;
    }
    std::vector<RunningApplication> runningApplications() override { return {}; }
    bool open(const std::string& appID, OpenCompletion completion) override {
        if (!entryOf(appID))
            return false;
        onMainThreadLater([completion = std::move(completion)] {
            completion(std::nullopt,
                       PlatformError{"KvipAI", 1, "dette skrivebord understøttes ikke endnu"});
        });
        return true;
    }
};

class NoPointerMonitors : public PointerMonitors {
public:
    std::optional<MonitorToken> addGlobalMonitor(std::uint64_t, Handler) override {
        return std::nullopt;
    }
    void removeMonitor(MonitorToken) override {}
};

// Nowhere to draw it: a Wayland client cannot place a window of its own at the pointer here.
class NoGlowOverlay : public GlowOverlay {
public:
    void setColor(const QColor&) override {}
    void show(bool) override {}
    void hide() override {}
};

// The letters of xkbcommon's default keymap (the XKB_DEFAULT_* variables, which sway and other
// wlroots compositors read too, else "us"): the compositor gives its own keymap only to a
// focused window of the program's.
class DefaultKeyboardLayout : public KeyboardLayout {
public:
    DefaultKeyboardLayout() { keymap_.build({}, {}, {}); }
    std::optional<std::string> plainCharacter(std::uint16_t keyCode) const override {
        return keymap_.plainCharacter(keyCode);
    }

private:
    xkb::NamedKeymap keymap_;
};

class UnsupportedDesktopPlatform : public Platform {
public:
    Services services() const override {
        Parts& p = *parts_;
        return Services{&p.workspace, &p.pointer, &p.keys,      &p.layout, &p.loginItem,
                        &p.log,       &p.clock,   &p.trayProbe, &p.glow};
    }
    DesktopShortfall desktopShortfall() const override {
        return DesktopShortfall::desktopUnsupported;
    }

private:
    // Declared in the order they are made; each uses only those above it.
    struct Parts {
        SyslogSystemLog log{programLogIdentifier};
        MonotonicClock clock;
        NoPointerMonitors pointer;
        NoKeyState keys;
        DefaultKeyboardLayout layout;
        EntriesOnlyWorkspace workspace{log};
        XdgAutostartLoginItem loginItem{programApplicationID, "Kvip AI", programCommand,
                                        runningProgram()};
        NoEmbeddingTray trayProbe;
        NoGlowOverlay glow;
    };
    std::unique_ptr<Parts> parts_ = std::make_unique<Parts>();
};

} // namespace

std::unique_ptr<Platform> makeUnsupportedDesktopPlatform(std::string*) {
    return std::make_unique<UnsupportedDesktopPlatform>();
}

} // namespace kvip
