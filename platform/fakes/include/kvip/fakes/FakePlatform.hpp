#pragma once

// In-memory platform services for tests: each records what the program asked of it and lets
// the test decide what the platform answers.

#include "kvip/platform/Compositor.hpp"
#include "kvip/platform/DefaultsDomain.hpp"
#include "kvip/platform/Services.hpp"

#include <deque>
#include <map>
#include <set>

namespace kvip::fakes {

class InMemoryDefaults : public DefaultsDomain {
public:
    std::map<std::string, DefaultsValue> values;
    int writes = 0;
    // Each keepBeforeReplacing: the key and what it held then.
    std::vector<std::pair<std::string, std::optional<DefaultsValue>>> kept;

    std::vector<std::string> storedKeys() const override;
    void keepBeforeReplacing(const std::string& key) override {
        const auto* stored = storedValue(key);
        kept.emplace_back(key, stored ? std::optional(*stored) : std::nullopt);
    }

protected:
    const DefaultsValue* storedValue(const std::string& key) const override;
    void setValue(const std::string& key, DefaultsValue value) override;
};

struct OpenRequest {
    std::string appID;
    OpenCompletion completion;
};

class FakeWorkspace : public Workspace {
public:
    std::optional<std::string> front;
    std::vector<std::vector<std::string>> frontQueries; // the preferred lists asked with
    std::vector<RunningApplication> running;
    // ID -> location: the applications the workspace knows, and so opens.
    std::map<std::string, std::string> locations;
    std::map<std::string, std::string> displayNames; // location -> name
    std::vector<DesktopApplication> installed;
    std::map<std::string, std::string> entryIDs; // file -> ID for applicationIDForFile
    std::vector<OpenRequest> openRequests;       // the opening of a known application
    std::vector<std::string> openedURLs;
    std::vector<std::string> iconRequests;
    bool reduceMotionFlag = false;
    int locationQueries = 0;
    using Observers = std::map<std::uint64_t, std::function<void()>>;
    Observers wakeObservers;
    Observers applicationObservers;
    Observers frontObservers;
    int installedListings = 0; // calls of installedApplications()

    std::optional<std::string> frontmostAppID(const std::vector<std::string>& preferred) override;
    ObserverToken observeFrontApplicationChanges(std::function<void()> handler) override;
    std::vector<RunningApplication> runningApplications() override { return running; }
    std::optional<std::string> urlForApplication(const std::string& appID) override;
    bool open(const std::string& appID, OpenCompletion completion) override;
    QIcon iconForFile(const std::string& path) override;
    std::string displayName(const std::string& path) override;
    void openURL(const std::string& url) override { openedURLs.push_back(url); }
    std::vector<DesktopApplication> installedApplications() override {
        ++installedListings;
        return installed;
    }
    std::vector<DesktopApplication> knownApplications() override { return installed; }
    std::optional<std::string> applicationIDForFile(const std::string& path) override;
    ObserverToken observeWake(std::function<void()> handler) override;
    ObserverToken observeApplicationChanges(std::function<void()> handler) override;
    void removeObserver(ObserverToken token) override {
        wakeObservers.erase(token.id);
        applicationObservers.erase(token.id);
        frontObservers.erase(token.id);
    }
    bool reduceMotion() override { return reduceMotionFlag; }

    // Runs every wake observer, as the system does after sleep.
    void wake();
    // Reports a change of `installed` to every observer, as the platform does after a burst.
    void applicationsChanged();
    // Puts `id` in front and tells every observer, as the desktop does when the focus moves.
    void bringToFront(std::optional<std::string> id);

private:
    ObserverToken addObserver(Observers& observers, std::function<void()> handler);

    std::uint64_t nextObserver_ = 1;
};

class FakePointerMonitors : public PointerMonitors {
public:
    std::map<std::uint64_t, std::pair<std::uint64_t, Handler>> globals; // token -> mask, handler
    bool refuseGlobal = false; // the platform returns no token for a global monitor
    int installs = 0;
    int removals = 0;

    std::optional<MonitorToken> addGlobalMonitor(std::uint64_t mask, Handler handler) override;
    void removeMonitor(MonitorToken token) override;

    // Delivers an event to every installed global monitor whose mask matches.
    void postGlobal(const PointerEvent& event);

private:
    std::uint64_t nextToken_ = 1;
};

class FakeKeyState : public KeyState {
public:
    bool granted = true; // what canReadHeldKeys() answers
    std::set<std::uint16_t> down;
    mutable int accessChecks = 0; // calls of canReadHeldKeys()
    mutable int queries = 0;
    mutable std::vector<std::uint16_t> lastQueried;

    bool canReadHeldKeys() const override;
    std::unordered_set<std::uint16_t>
    keysDown(const std::vector<std::uint16_t>& codes) const override;
};

// Maps position codes to plain characters; starts as the US layout's letters and digits.
class FakeKeyboardLayout : public KeyboardLayout {
public:
    FakeKeyboardLayout();
    std::map<std::uint16_t, std::string> characters;
    void useUSLayout();

    std::optional<std::string> plainCharacter(std::uint16_t keyCode) const override;
};

class FakeLoginItem : public LoginItem {
public:
    LoginItemStatus current = LoginItemStatus::notRegistered;
    std::optional<PlatformError> failure; // when set, register and unregister fail with it
    int registerCalls = 0;
    int unregisterCalls = 0;

    LoginItemStatus status() override { return current; }
    std::optional<PlatformError> registerItem() override;
    std::optional<PlatformError> unregisterItem() override;
};

class FakeSystemLog : public SystemLog {
public:
    std::vector<std::string> lines;
    void log(const std::string& line) override { lines.push_back(line); }
};

class FakeClock : public Clock {
public:
    double seconds = 1000.0;
    double now() const override { return seconds; }
};

// Whether a compositing manager runs, for the glow window of X11.
class FakeCompositor : public Compositor {
public:
    bool active = false;
    bool isActive() const override { return active; }
};

class FakeSystemTrayProbe : public SystemTrayProbe {
public:
    bool present = false;
    bool embeddingTrayPresent() const override { return present; }
};

// The glow wherever the desktop draws it: records what the program asked of it.
class FakeGlowOverlay : public GlowOverlay {
public:
    QColor color;
    int colors = 0;          // calls of setColor
    std::vector<bool> shows; // the breathing flag of each showing
    int hides = 0;
    bool shown = false;

    void setColor(const QColor& newColor) override {
        color = newColor;
        ++colors;
    }
    void show(bool breathing) override {
        shows.push_back(breathing);
        shown = true;
    }
    void hide() override {
        ++hides;
        shown = false;
    }
};

// A status item the desktop's panel draws; not wired in by default.
class FakeStatusPanel : public StatusPanel {
public:
    QImage icon;
    std::vector<StatusPanelRow> menu;
    int menus = 0;

    void setIcon(const QImage& image) override { icon = image; }
    void setMenu(const std::vector<StatusPanelRow>& rows) override {
        menu = rows;
        ++menus;
    }
};

// One of each fake, wired into a Services record.
struct FakePlatform {
    FakeWorkspace workspace;
    FakePointerMonitors pointer;
    FakeKeyState keys;
    FakeKeyboardLayout layout;
    FakeLoginItem loginItem;
    FakeSystemLog log;
    FakeClock clock;
    FakeSystemTrayProbe trayProbe;
    FakeGlowOverlay glow;

    Services services() {
        return Services{&workspace, &pointer, &keys,      &layout, &loginItem,
                        &log,       &clock,   &trayProbe, &glow};
    }
};

} // namespace kvip::fakes
