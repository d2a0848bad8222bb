// Which backend serves a session: the desktop told by the environment, the bus where the
// environment leaves it open, and the platform of a Wayland desktop that no backend serves.

#include "DesktopTestSupport.hpp"
#include "EveryService.hpp"
#include "kvip/backends/Backends.hpp"
#include "kvip/linux/SessionEnvironment.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kvip {
namespace {

// The session's variables for one case, put back as they were at the end.
class SessionVariables {
public:
    // An empty argument leaves the variable set but empty, not absent.
    SessionVariables(const char* type, const char* wayland, const char* desktop) {
        set("XDG_SESSION_TYPE", type);
        set("WAYLAND_DISPLAY", wayland);
        set("XDG_CURRENT_DESKTOP", desktop);
    }
    // A variable that was absent is removed again, since setting it to an empty string would not
    // be the same state.
    ~SessionVariables() {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
    // A copy would put the saved values back a second time, perhaps over those of a later case.
    SessionVariables(const SessionVariables&) = delete;
    SessionVariables& operator=(const SessionVariables&) = delete;

private:
    // The old value is copied into a string before setenv, which may invalidate the pointer getenv
    // returned.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value, 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Works on facts made by hand, so neither the environment nor a real bus plays a part. The lookup
// passed in notes that it was called, which lets each row check the route to the answer as well as
// the answer.
TEST(DesktopSession, TheVariablesDecideAndTheBusOnlyWhereTheyNameNoDesktop) {
    using enum DesktopSession;
    struct Case {
        const char* type;
        const char* wayland;
        const char* desktop;
        std::vector<std::string> owned; // names with an owner on the bus
        DesktopSession expected;
        bool busAsked;
    };
    // Several rows own a name that contradicts the variables, to show which one wins: KDE with
    // org.gnome.Shell on the bus is still kwin. A type of x11 outweighs a set WAYLAND_DISPLAY,
    // while an empty type with wayland-0 counts as Wayland. Desktop lists are split at colons, so
    // ubuntu:GNOME is gnome by its second entry.
    const Case cases[] = {
        {"x11", "", "KDE", {"org.kde.KWin"}, x11, false}, // Plasma on X11
        {"x11", "wayland-0", "GNOME", {"org.gnome.Shell"}, x11, false},
        {"tty", "", "", {}, x11, false},
        {"", "", "", {}, x11, false},
        {"wayland", "", "KDE", {"org.gnome.Shell"}, kwin, false},
        {"", "wayland-0", "KDE", {}, kwin, false},
        {"wayland", "", "ubuntu:GNOME", {"org.kde.KWin"}, gnome, false},
        {"wayland", "", "GNOME-Classic:GNOME", {}, gnome, false},
        {"wayland", "", "GNOME-Flashback", {}, otherWayland, true}, // names are exact
        {"wayland", "", "sway", {}, otherWayland, true},
        {"wayland", "", "Hyprland", {}, otherWayland, true},
        {"wayland", "", "", {"org.kde.KWin"}, kwin, true},
        {"wayland", "", "", {"org.gnome.Shell"}, gnome, true},
        {"wayland", "", "", {}, otherWayland, true},
        {"", "wayland-0", "", {"org.gnome.Shell"}, gnome, true},
    };
    for (const Case& c : cases) {
        // Starts false for each row. For sway it must end true although nothing is owned: the bus
        // was asked and had no answer.
        bool asked = false;
        const SessionFacts facts{c.type, c.wayland, c.desktop, [&](const std::string& name) {
                                     asked = true;
                                     return std::find(c.owned.begin(), c.owned.end(), name) !=
                                            c.owned.end();
                                 }};
        const std::string label = std::string(c.type) + " | " + c.wayland + " | " + c.desktop;
        EXPECT_EQ(desktopSessionOf(facts), c.expected) << label;
        EXPECT_EQ(asked, c.busAsked) << label;
    }
}

// The real choice, over the variables and the fixture's session bus, where this process owns
// the compositor's name for the cases that need it.
TEST(SessionBackend, FollowsTheVariablesAndTheNamesOnTheSessionBus) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    // The build decides what a Plasma session on Wayland gets, so the rows that lead there share
    // this expectation.
    const std::string plasma = KVIP_EXPECT_KWIN ? "kwin" : "unsupported";
    struct Case {
        const char* type;
        const char* wayland;
        const char* desktop;
        const char* owned; // a name this process owns meanwhile, or ""
        std::string backend;
    };
    const Case cases[] = {
        {"x11", "", "KDE", "", "x11"},
        {"x11", "wayland-0", "GNOME", "", "x11"},
        {"tty", "", "", "", "x11"},
        {"", "", "", "", "x11"},
        {"wayland", "", "GNOME", "", "gnome"},
        {"", "wayland-0", "ubuntu:GNOME", "", "gnome"},
        {"wayland", "", "", "org.gnome.Shell", "gnome"},
        {"wayland", "", "KDE", "", plasma},
        {"wayland", "", "", "org.kde.KWin", plasma},
        {"wayland", "", "sway", "", "unsupported"},
        {"wayland", "", "", "", "unsupported"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.owned);
        // The name is taken before the choice is made, because sessionBackend() may look for it on
        // the bus.
        if (!name.isEmpty()) {
            ASSERT_TRUE(bus.registerService(name)) << c.owned;
        }
        {
            // The inner scope puts the variables back before the next row, and also before the
            // platform is made after the loop.
            const SessionVariables variables(c.type, c.wayland, c.desktop);
            EXPECT_EQ(sessionBackend().name, c.backend)
                << c.type << " | " << c.wayland << " | " << c.desktop << " | " << c.owned;
        }
        // A name kept too long would spoil later rows: the last one has the same variables as the
        // org.gnome.Shell row and expects unsupported only because nobody owns a name by then.
        if (!name.isEmpty()) {
            ASSERT_TRUE(bus.unregisterService(name));
        }
    }
    // And the fixture's own session, an X11 one, gets a platform that lacks nothing.
    std::string error;
    const auto platform = sessionBackend().makePlatform(&error);
    ASSERT_NE(platform, nullptr) << error;
    EXPECT_EQ(platform->desktopShortfall(), DesktopShortfall::none);
}

TEST(UnsupportedDesktop, OffersEveryServiceAndRecognisesNothing) {
    // Lives to the end of the test, so everything below runs as in a sway session.
    const SessionVariables variables("wayland", "", "sway");
    const Backend& backend = sessionBackend();
    ASSERT_STREQ(backend.name, "unsupported");
    // The compositor's own keymap is unknown; wlroots compositors read these variables too.
    setenv("XKB_DEFAULT_LAYOUT", "de", 1);
    std::string error;
    const auto platform = backend.makePlatform(&error);
    // Removed before the first assertion on the platform, since a failed ASSERT leaves the test at
    // once and would keep the layout set for later tests. The layout checks below still expect
    // German, so the platform must have taken it in while being made.
    unsetenv("XKB_DEFAULT_LAYOUT");
    ASSERT_NE(platform, nullptr) << error;
    EXPECT_EQ(platform->desktopShortfall(), DesktopShortfall::desktopUnsupported);
    const Services services = platform->services();
    expectEveryServiceAndATrayIcon(services);

    // No monitor is handed out, so the caller learns at once that no pointer events will come.
    EXPECT_EQ(services.pointer->addGlobalMonitor(shakeEventMask, [](const PointerEvent&) {}),
              std::nullopt);
    EXPECT_FALSE(services.keys->canReadHeldKeys());
    EXPECT_FALSE(services.trayProbe->embeddingTrayPresent());
    EXPECT_EQ(services.layout->plainCharacter(0), "a");
    // This is the check that tells the layouts apart: a US keyboard would give z here, while both
    // give a for code 0.
    EXPECT_EQ(services.layout->plainCharacter(6), "y") << "the Z position on a German keyboard";

    // The installed applications are there; none counts as running or in front, none opens.
    Workspace& workspace = *services.workspace;
    const std::vector<DesktopApplication> installed = workspace.installedApplications();
    // Stops the test here if the list is empty, because front() is used on it below.
    ASSERT_FALSE(installed.empty());
    EXPECT_EQ(workspace.frontmostAppID({}), std::nullopt);
    EXPECT_TRUE(workspace.runningApplications().empty());
    // An unknown id is refused by the return value, whereas the installed application below is
    // accepted first and refused through its completion.
    EXPECT_FALSE(workspace.open("no.such.Application", [](auto, auto) {}));
    std::optional<PlatformError> refusal;
    bool completed = false;
    // The completion writes to locals by reference, so the test waits for it before going on.
    ASSERT_TRUE(workspace.open(installed.front().appID, [&](auto app, auto error) {
        completed = true;
        EXPECT_EQ(app, std::nullopt);
        refusal = error;
    }));
    // Checked before anything waits: a completion called from inside open() would already have set
    // the flag.
    EXPECT_FALSE(completed) << "the completion comes later, on the main thread";
    ASSERT_TRUE(test::waitUntil([&] { return completed; }));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->localizedDescription, "dette skrivebord understøttes ikke endnu");
}

} // namespace
} // namespace kvip
