// The GNOME backend against a stand-in extension on a private session bus: what it asks of the
// extension, what it makes of the answers and signals, and how it lives through the extension
// going away and coming back.

#include "FakeShell.hpp"
#include "ShellGlowOverlay.hpp"
#include "ShellPointerMonitors.hpp"
#include "ShellStatusPanel.hpp"
#include "ShellWorkspace.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/platform/ModifierFlags.hpp"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace kvip::gnome {
namespace {

using testing::FakeShell;

constexpr int patience = 30000; // ms; the waits return as soon as the condition holds

// The entry the test main writes into its own data folder.
const std::string testAppID = "kvip-gnome-test";
std::string testAppLocation() {
    return QDir::homePath().toStdString() + "/.local/share/applications/" + testAppID + ".desktop";
}

QString ownName() {
    return QDBusConnection::sessionBus().baseService();
}

class ShellBackend : public ::testing::Test {
protected:
    void start() {
        connection = std::make_unique<ShellConnection>(log);
        pointer = std::make_unique<ShellPointerMonitors>(*connection);
        workspace = std::make_unique<ShellWorkspace>(*connection, log);
        glow = std::make_unique<ShellGlowOverlay>(*connection);
        panel = std::make_unique<ShellStatusPanel>(*connection);
    }
    void TearDown() override {
        EXPECT_TRUE(shell.violations().isEmpty()) << shell.violations().join('\n').toStdString();
        panel.reset();
        glow.reset();
        workspace.reset();
        pointer.reset();
        connection.reset();
    }
    bool called(const QString& method) {
        return QTest::qWaitFor([&] { return shell.methods().contains(method); }, patience);
    }
    void startAndWait() {
        start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return connection->available(); }, patience));
        // What the backend asks by itself once the extension has accepted it.
        ASSERT_TRUE(called("GetFrontApp"));
    }

    FakeShell shell;
    fakes::FakeSystemLog log;
    std::unique_ptr<ShellConnection> connection;
    std::unique_ptr<ShellPointerMonitors> pointer;
    std::unique_ptr<ShellWorkspace> workspace;
    std::unique_ptr<ShellGlowOverlay> glow;
    std::unique_ptr<ShellStatusPanel> panel;
};

struct Seen {
    PointerEvent event;
    std::uint64_t pressed = 0;
};

TEST_F(ShellBackend, SamplesBecomePointerEventsWhileAMonitorListens) {
    startAndWait();
    std::vector<Seen> seen;
    const auto token = pointer->addGlobalMonitor(shakeEventMask, [&](const PointerEvent& event) {
        seen.push_back({event, pointer->pressedMouseButtons()});
    });
    ASSERT_TRUE(token);
    ASSERT_TRUE(called("StartPointerSamples"));
    EXPECT_EQ(shell.methods().first(), "Subscribe");

    shell.sendSamples(ownName(), {{100, 50, 1000, 0},
                                  {120, 50, 1010, shellMask::mod1},
                                  {130, 50, 1020, shellMask::mod5 | shellMask::button1},
                                  {140, 55, 1030, shellMask::button1},
                                  {150, 60, 1040, shellMask::super}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 5; }, patience));
    const PointerEventType moved = PointerEventType::mouseMoved;
    EXPECT_EQ(seen[0].event.type, moved);
    EXPECT_EQ(seen[0].event.locationInWindow, (Point{100, 50}));
    EXPECT_DOUBLE_EQ(seen[0].event.timestamp, 1.0);
    EXPECT_EQ(seen[0].event.window, nullptr);
    EXPECT_EQ(seen[1].event.modifierFlags, ModifierFlag::option);
    EXPECT_EQ(seen[2].event.type, PointerEventType::leftMouseDown);
    EXPECT_EQ(seen[2].event.modifierFlags, ModifierFlag::option);
    // A drag: movement while the button is held.
    EXPECT_EQ(seen[3].event.type, moved);
    EXPECT_EQ(seen[3].pressed, 1u);
    EXPECT_EQ(seen[4].event.type, moved);
    EXPECT_EQ(seen[4].pressed, 0u);
    EXPECT_EQ(seen[4].event.modifierFlags, ModifierFlag::command);
    EXPECT_EQ(pointer->mouseLocation(), (Point{150, 60}));

    // A local monitor never doubles the events: the shell's samples cover the program's own
    // windows already.
    int local = 0;
    const auto localToken = pointer->addLocalMonitor(shakeEventMask, [&](const PointerEvent& e) {
        ++local;
        return e;
    });
    shell.sendSamples(ownName(), {{160, 60, 1050, 0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 6; }, patience));
    EXPECT_EQ(local, 0);

    pointer->removeMonitor(*localToken);
    EXPECT_FALSE(shell.methods().contains("StopPointerSamples"));
    pointer->removeMonitor(*token);
    EXPECT_TRUE(called("StopPointerSamples"));
}

TEST_F(ShellBackend, SignalsFromAnyoneButTheExtensionAreIgnored) {
    startAndWait();
    std::vector<Point> seen;
    pointer->addGlobalMonitor(
        shakeEventMask, [&](const PointerEvent& event) { seen.push_back(event.locationInWindow); });
    ASSERT_TRUE(called("StartPointerSamples"));
    FakeShell impostor; // cannot own the name: the extension holds it
    impostor.sendSamples(ownName(), {{1, 1, 1, 0}});
    impostor.sendSignal(ownName(), "FrontAppChanged", {QStringLiteral("evil")});
    shell.sendSamples(ownName(), {{2, 2, 2, 0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, patience));
    QTest::qWait(50);
    EXPECT_EQ(seen, (std::vector<Point>{{2, 2}}));
    EXPECT_EQ(workspace->frontmostAppID({}), std::nullopt);
}

TEST_F(ShellBackend, FrontAppFollowsTheShell) {
    shell.answer("GetFrontApp", {QStringLiteral("foot.desktop")});
    startAndWait();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return workspace->frontmostAppID({}).has_value(); }, patience));
    EXPECT_EQ(workspace->frontmostAppID({}), "foot");
    struct Case {
        QString sent;
        std::optional<std::string> front;
    };
    const Case cases[] = {{"org.gtk.Demo4", "org.gtk.Demo4"},
                          {"org.gnome.Terminal.desktop", "org.gnome.Terminal"},
                          {"window:12", std::nullopt},
                          {"debian-xterm", "debian-xterm"},
                          {"", std::nullopt}};
    for (const Case& c : cases) {
        shell.sendSignal(ownName(), "FrontAppChanged", {c.sent});
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return workspace->frontmostAppID({}) == c.front; }, patience))
            << c.sent.toStdString();
    }
}

TEST_F(ShellBackend, RunningApplicationsComeFromTheShell) {
    const QList<ShellRunningApp> apps = {{QString::fromStdString(testAppID), {11, 12}},
                                         {"window:3", {13}},
                                         {"org.example.Unknown", {14}}};
    shell.answer("GetRunningApps", {QVariant::fromValue(apps)});
    startAndWait();
    const auto copies = workspace->runningApplications(testAppID);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].appID, testAppID);
    EXPECT_EQ(copies[0].location, testAppLocation());
    EXPECT_FALSE(copies[0].isTerminated);
    const auto all = workspace->runningApplications();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].appID, "org.example.Unknown");
    EXPECT_EQ(all[1].location, std::nullopt);
}

struct Opened {
    bool done = false;
    std::optional<RunningApplication> application;
    std::optional<PlatformError> error;
};

TEST_F(ShellBackend, OpeningRaisesARunningAppElseLaunchesIt) {
    struct Case {
        const char* what;
        QVariantList activated;
        QString launchError;
        QStringList calls;
        bool opened;
    };
    const Case cases[] = {
        {"running: raised", {true}, {}, {"ActivateApp"}, true},
        {"not running: launched", {false}, {}, {"ActivateApp", "LaunchApp"}, true},
        {"launch refused",
         {false},
         "dk.kvip.KvipAI.Shell1.Error.Failed",
         {"ActivateApp", "LaunchApp"},
         false},
    };
    startAndWait();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.answer("ActivateApp", c.activated);
        shell.answer("LaunchApp", {}, c.launchError);
        shell.clearCalls();
        Opened opened;
        workspace->openApplication(
            testAppLocation(), OpenConfiguration{},
            [&](std::optional<RunningApplication> app, std::optional<PlatformError> error) {
                opened = {true, std::move(app), std::move(error)};
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.done; }, patience));
        EXPECT_EQ(shell.methods(), c.calls);
        for (const testing::ShellCall& call : shell.calls())
            EXPECT_EQ(call.arguments, QVariantList{QString::fromStdString(testAppID)})
                << call.method.toStdString();
        EXPECT_EQ(opened.application.has_value(), c.opened);
        if (c.opened)
            EXPECT_EQ(opened.application->appID, testAppID);
        else
            EXPECT_EQ(opened.error->domain, c.launchError.toStdString());
    }
}

struct OpenedApp {
    bool done = false;
    bool opened = false;
    ShellError error;
};

// GNOME keeps the extension it loaded until the next login: after an upgrade the program meets
// the extension of the version before, which has no Open.
TEST_F(ShellBackend, OpeningAnAppUsesTheExtensionsOwnOpenElseRaisesAndLaunches) {
    const QString failed = QStringLiteral("dk.kvip.KvipAI.Shell1.Error.Failed");
    const QString notFound = QStringLiteral("dk.kvip.KvipAI.Shell1.Error.NotFound");
    struct Case {
        const char* what;
        uint version;
        std::map<QString, std::pair<QVariantList, QString>> answers;
        QStringList calls;
        bool opened;
        QString error;
    };
    const Case cases[] = {
        {"version 2", 2, {}, {"Open"}, true, {}},
        {"version 2, unknown", 2, {{"Open", {{}, notFound}}}, {"Open"}, false, notFound},
        {"version 1, running", 1, {{"ActivateApp", {{true}, {}}}}, {"ActivateApp"}, true, {}},
        {"version 1, not running", 1, {}, {"ActivateApp", "LaunchApp"}, true, {}},
        {"version 1, launch refused",
         1,
         {{"LaunchApp", {{}, failed}}},
         {"ActivateApp", "LaunchApp"},
         false,
         failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.answer("GetVersion", {QVariant::fromValue(c.version)});
        shell.answer("ActivateApp", {false});
        shell.answer("Open", {});
        shell.answer("LaunchApp", {});
        for (const auto& [method, answer] : c.answers)
            shell.answer(method, answer.first, answer.second);
        shell.clearCalls();
        auto link = std::make_unique<ShellConnection>(log);
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->available(); }, patience));
        EXPECT_EQ(link->interfaceVersion(), c.version);
        const QStringList atStart = shell.methods();
        OpenedApp opened;
        QObject context;
        link->openApp(QStringLiteral("org.gtk.Demo4"), &context,
                      [&](bool ok, const ShellError& error) { opened = {true, ok, error}; });
        EXPECT_FALSE(opened.done) << "answered while the call ran";
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.done; }, patience));
        EXPECT_EQ(shell.methods().mid(atStart.size()), c.calls);
        const auto calls = shell.calls();
        for (auto call = calls.begin() + atStart.size(); call != calls.end(); ++call)
            EXPECT_EQ(call->arguments, QVariantList{QStringLiteral("org.gtk.Demo4")});
        EXPECT_EQ(opened.opened, c.opened);
        EXPECT_EQ(opened.error.name, c.error);
    }
}

TEST_F(ShellBackend, OpeningWithoutTheExtensionSaysSoLaterAndAGoneCallerHearsNothing) {
    startAndWait();
    shell.vanish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connection->available(); }, patience));
    OpenedApp opened;
    connection->openApp(QStringLiteral("foot"), connection.get(),
                        [&](bool ok, const ShellError& error) { opened = {true, ok, error}; });
    EXPECT_FALSE(opened.done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.done; }, patience));
    EXPECT_FALSE(opened.opened);
    EXPECT_EQ(opened.error.name, "dk.kvip.KvipAI.Shell1.Error.NotAvailable");

    shell.appear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection->available(); }, patience));
    bool heard = false;
    auto context = std::make_unique<QObject>();
    shell.clearCalls();
    connection->openApp(QStringLiteral("foot"), context.get(),
                        [&](bool, const ShellError&) { heard = true; });
    context.reset();
    ASSERT_TRUE(called("Open"));
    QTest::qWait(50);
    EXPECT_FALSE(heard);
}

TEST_F(ShellBackend, GoneAndBackTheProgramPicksUpAgain) {
    startAndWait();
    pointer->addGlobalMonitor(shakeEventMask, [](const PointerEvent&) {});
    using Kind = StatusPanelRow::Kind;
    panel->setMenu({{Kind::toggle, "enabled", "Aktiv", true, true, ""}});
    panel->setIcon(QImage(18, 18, QImage::Format_ARGB32));
    glow->setImage(QImage(52, 52, QImage::Format_ARGB32), 52);
    ASSERT_TRUE(called("SetGlowImage"));
    ASSERT_TRUE(called("SetStatusMenu"));

    shell.answer("GetFrontApp", {QStringLiteral("foot")});
    shell.vanish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connection->available(); }, patience));
    EXPECT_EQ(workspace->frontmostAppID({}), std::nullopt);
    EXPECT_TRUE(workspace->runningApplications().empty());
    shell.clearCalls();
    const std::size_t linesWhileThere = log.lines.size();
    glow->show(true);
    glow->hide();
    QTest::qWait(50);
    EXPECT_TRUE(shell.methods().isEmpty());
    // One line says the extension went; nothing else complains while it is away.
    EXPECT_EQ(log.lines.size(), linesWhileThere);

    shell.appear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection->available(); }, patience));
    for (const char* method :
         {"StartPointerSamples", "SetStatusMenu", "SetStatusIcon", "SetGlowImage", "GetFrontApp"})
        EXPECT_TRUE(called(method)) << method;
    EXPECT_EQ(shell.methods().first(), "Subscribe");
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace->frontmostAppID({}) == "foot"; }, patience));
}

TEST_F(ShellBackend, TheSameMenuIsSentOnce) {
    startAndWait();
    using Kind = StatusPanelRow::Kind;
    const std::vector<StatusPanelRow> rows = {
        {Kind::item, "quit", "Afslut Kvip AI", false, true, ""}};
    panel->setMenu(rows);
    ASSERT_TRUE(called("SetStatusMenu"));
    panel->setMenu(rows);
    QTest::qWait(50);
    EXPECT_EQ(shell.methods().count("SetStatusMenu"), 1);
    std::vector<std::string> chosen;
    panel->onActivated = [&](const std::string& id) { chosen.push_back(id); };
    shell.sendSignal(ownName(), "StatusMenuActivated", {QStringLiteral("quit")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.empty(); }, patience));
    EXPECT_EQ(chosen, std::vector<std::string>{"quit"});
}

TEST_F(ShellBackend, ARefusedProgramIsNotServed) {
    shell.answer("Subscribe", {}, "org.freedesktop.DBus.Error.AccessDenied");
    start();
    ASSERT_TRUE(called("Subscribe"));
    pointer->addGlobalMonitor(shakeEventMask, [](const PointerEvent&) {});
    const auto refusal = [&] {
        return std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
            return line.find("afviste") != std::string::npos;
        });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return refusal() > 0; }, patience));
    EXPECT_EQ(refusal(), 1);
    EXPECT_FALSE(connection->available());
    EXPECT_EQ(shell.methods(), QStringList{"Subscribe"});
}

// The stand-in is only as good as its likeness to the extension: it serves what the interface
// describes, and nothing else.
TEST(StandInExtension, HoldsItselfToTheInterfacesDescription) {
    FakeShell shell;
    const auto call = [](const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(shellBusName), QString::fromLatin1(shellObjectPath),
            QString::fromLatin1(shellInterface), method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message).errorName();
    };
    EXPECT_EQ(call("Open", {QStringLiteral("foot")}), QString());
    EXPECT_EQ(call("Open", {}), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(call("ActivateApp", {1u}), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(call("RaiseEverything", {}), "org.freedesktop.DBus.Error.UnknownMethod");
    EXPECT_EQ(shell.methods(), QStringList{"Open"});
    EXPECT_TRUE(shell.violations().isEmpty());

    shell.answer("GetFrontApp", {42u});
    shell.answer("Subscribe", {true});
    shell.sendSignal(ownName(), "FrontAppChanged", {7u});
    shell.sendSignal(ownName(), "AppsChanged", {});
    EXPECT_EQ(shell.violations().size(), 4) << shell.violations().join('\n').toStdString();
}

} // namespace
} // namespace kvip::gnome
