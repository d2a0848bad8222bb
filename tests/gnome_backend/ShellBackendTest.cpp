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
#include "pipeline/ApplicationOpener.hpp"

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

// The unique name of the process's shared session bus connection. The fake's signals are addressed
// to it, so they are delivered to that connection alone.
QString ownName() {
    return QDBusConnection::sessionBus().baseService();
}

// Puts a fake extension and the backend parts in one process, with the fake answering on its own
// thread. The fake owns its name before the test body runs, while the backend waits for start(),
// so a test can first set the answers the backend will get as it starts.
class ShellBackend : public ::testing::Test {
protected:
    // The connection comes first because the other four hold a reference to it; TearDown()
    // releases them in the opposite order.
    void start() {
        connection = std::make_unique<ShellConnection>(log);
        pointer = std::make_unique<ShellPointerMonitors>(*connection);
        workspace = std::make_unique<ShellWorkspace>(*connection, log);
        glow = std::make_unique<ShellGlowOverlay>(*connection);
        panel = std::make_unique<ShellStatusPanel>(*connection);
    }
    void TearDown() override {
        // Makes each test of this fixture fail if the backend called a method whose answer was not
        // set, or if the test itself told the fake something the interface does not allow.
        EXPECT_TRUE(shell.violations().isEmpty()) << shell.violations().join('\n').toStdString();
        panel.reset();
        glow.reset();
        workspace.reset();
        pointer.reset();
        connection.reset();
    }
    // Runs the event loop until the method shows up among the recorded calls, and gives false when
    // the time runs out. An earlier call counts too, so a test that wants a new one has to use
    // clearCalls() first.
    bool called(const QString& method) {
        return QTest::qWaitFor([&] { return shell.methods().contains(method); }, patience);
    }
    // Waiting for GetFrontApp as well as for availability lets a test that clears the calls
    // afterwards start from an empty list, without that start-up call arriving late.
    void startAndWait() {
        start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return connection->available(); }, patience));
        // What the backend asks by itself once the extension has accepted it.
        ASSERT_TRUE(called("GetFrontApp"));
    }

    // Declared before the backend parts, and so destroyed after them, as is the log they write to.
    FakeShell shell;
    fakes::FakeSystemLog log;
    std::unique_ptr<ShellConnection> connection;
    std::unique_ptr<ShellPointerMonitors> pointer;
    std::unique_ptr<ShellWorkspace> workspace;
    std::unique_ptr<ShellGlowOverlay> glow;
    std::unique_ptr<ShellStatusPanel> panel;
};

// Follows samples from the signal to the monitors. Each sample holds a position, a time in
// milliseconds and a mask of keys and buttons, and the event type comes from comparing the button
// with the sample before.
TEST_F(ShellBackend, SamplesBecomePointerEventsWhileAMonitorListens) {
    startAndWait();
    std::vector<PointerEvent> seen;
    const auto token = pointer->addGlobalMonitor(
        shakeEventMask, [&](const PointerEvent& event) { seen.push_back(event); });
    ASSERT_TRUE(token);
    ASSERT_TRUE(called("StartPointerSamples"));
    EXPECT_EQ(shell.methods().first(), "Subscribe");

    // The button goes up, down, held, up. Only the step from up to down, in the third sample,
    // gives a leftMouseDown; the held and the released sample both come out as moves. mod1 and
    // mod5 both become option, super becomes command, and the time 1000 becomes 1.0 seconds.
    shell.sendSamples(ownName(), {{100, 50, 1000, 0},
                                  {120, 50, 1010, shellMask::mod1},
                                  {130, 50, 1020, shellMask::mod5 | shellMask::button1},
                                  {140, 55, 1030, shellMask::button1},
                                  {150, 60, 1040, shellMask::super}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 5; }, patience));
    const PointerEventType moved = PointerEventType::mouseMoved;
    EXPECT_EQ(seen[0].type, moved);
    EXPECT_EQ(seen[0].location, (Point{100, 50}));
    EXPECT_DOUBLE_EQ(seen[0].timestamp, 1.0);
    EXPECT_EQ(seen[0].pressedMouseButtons, 0u);
    EXPECT_EQ(seen[1].modifierFlags, ModifierFlag::option);
    EXPECT_EQ(seen[2].type, PointerEventType::leftMouseDown);
    EXPECT_EQ(seen[2].modifierFlags, ModifierFlag::option);
    EXPECT_EQ(seen[2].pressedMouseButtons, 1u);
    // A drag: movement while the button is held.
    EXPECT_EQ(seen[3].type, moved);
    EXPECT_EQ(seen[3].pressedMouseButtons, 1u);
    EXPECT_EQ(seen[4].type, moved);
    EXPECT_EQ(seen[4].pressedMouseButtons, 0u);
    EXPECT_EQ(seen[4].modifierFlags, ModifierFlag::command);

    // A second monitor: both see the samples, and they go on until the last one goes.
    std::vector<Point> clicks;
    // This monitor asks for presses only. Of the next two samples the first is a move and the
    // second a press, so the first monitor goes from 5 to 7 events while this one gets a single
    // click.
    const auto second = pointer->addGlobalMonitor(
        eventMaskBit(PointerEventType::leftMouseDown),
        [&](const PointerEvent& event) { clicks.push_back(event.location); });
    shell.sendSamples(ownName(), {{160, 60, 1050, 0}, {160, 60, 1060, shellMask::button1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 7; }, patience));
    EXPECT_EQ(clicks, std::vector<Point>{(Point{160, 60})});
    // The second monitor joined the samples already running instead of asking for them again.
    EXPECT_EQ(shell.methods().count("StartPointerSamples"), 1);

    // One monitor is still left after this, so the samples must go on; the removal after it is the
    // one that stops them.
    pointer->removeMonitor(*second);
    EXPECT_FALSE(shell.methods().contains("StopPointerSamples"));
    pointer->removeMonitor(*token);
    EXPECT_TRUE(called("StopPointerSamples"));
}

// The impostor is a second fake on a connection of its own. It sends the right path, interface and
// member straight to the backend's unique name, so only the sender tells its signals from the
// extension's.
TEST_F(ShellBackend, SignalsFromAnyoneButTheExtensionAreIgnored) {
    startAndWait();
    std::vector<Point> seen;
    pointer->addGlobalMonitor(shakeEventMask,
                              [&](const PointerEvent& event) { seen.push_back(event.location); });
    ASSERT_TRUE(called("StartPointerSamples"));
    FakeShell impostor; // cannot own the name: the extension holds it
    impostor.sendSamples(ownName(), {{1, 1, 1, 0}});
    impostor.sendSignal(ownName(), "FrontAppChanged", {QStringLiteral("evil")});
    // Sent after the impostor's signals, so its arrival shows that the backend is listening and
    // that the empty result for the others is not just slowness. The short wait then leaves room
    // for stragglers.
    shell.sendSamples(ownName(), {{2, 2, 2, 0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, patience));
    QTest::qWait(50);
    EXPECT_EQ(seen, (std::vector<Point>{{2, 2}}));
    // The extension's standing answer is an empty ID, which means no front application, so any
    // value here would have come from the impostor's signal.
    EXPECT_EQ(workspace->frontmostAppID({}), std::nullopt);
}

TEST_F(ShellBackend, FrontAppFollowsTheShell) {
    // Set before the start because the backend asks for the front application as soon as it is
    // accepted.
    shell.answer("GetFrontApp", {QStringLiteral("foot")});
    startAndWait();
    // startAndWait() only knows that the question reached the fake, not that the reply has been
    // taken in, hence another wait.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return workspace->frontmostAppID({}).has_value(); }, patience));
    EXPECT_EQ(workspace->frontmostAppID({}), "foot");
    struct Case {
        QString sent;
        std::optional<std::string> front;
    };
    // The extension sends the program's form of an ID (its own tests cover the translation).
    const Case cases[] = {
        {"org.gtk.Demo4", "org.gtk.Demo4"}, {"debian-xterm", "debian-xterm"}, {"", std::nullopt}};
    // Each case differs from the one before, so the wait cannot succeed on an old value. The last
    // goes from "debian-xterm" to an empty ID, which must come out as no application at all.
    for (const Case& c : cases) {
        shell.sendSignal(ownName(), "FrontAppChanged", {c.sent});
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return workspace->frontmostAppID({}) == c.front; }, patience))
            << c.sent.toStdString();
    }
}

// The extension supplies the IDs and the location is found on the program's side: the test's own
// entry yields its file path, while an ID without an entry is still listed, with no location.
TEST_F(ShellBackend, RunningApplicationsComeFromTheShell) {
    const QList<ShellRunningApp> apps = {{QString::fromStdString(testAppID), {11, 12}},
                                         {"org.example.Unknown", {14}}};
    shell.answer("GetRunningApps", {QVariant::fromValue(apps)});
    startAndWait();
    const auto all = workspace->runningApplications();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].appID, testAppID);
    EXPECT_EQ(all[0].location, testAppLocation());
    EXPECT_EQ(all[1].appID, "org.example.Unknown");
    EXPECT_EQ(all[1].location, std::nullopt);
}

// What the completion delivered. The flag tells an answer not yet received from one that carries
// no application.
struct Opened {
    bool done = false;
    std::optional<RunningApplication> application;
    std::optional<PlatformError> error;
};

// Against the extension of the version before (no Open), which GNOME keeps until the next login.
TEST_F(ShellBackend, OpeningRaisesARunningAppElseLaunchesItWithAnOlderExtension) {
    struct Case {
        const char* what;
        QVariantList activated;
        QString launchError;
        QStringList calls;
        bool opened;
    };
    // The reply to ActivateApp decides the path: true ends it there, false leads on to LaunchApp.
    // An error name on LaunchApp then makes the whole opening fail.
    const Case cases[] = {
        {"running: raised", {true}, {}, {"ActivateApp"}, true},
        {"not running: launched", {false}, {}, {"ActivateApp", "LaunchApp"}, true},
        {"launch refused",
         {false},
         "dk.kvip.KvipAI.Shell1.Error.Failed",
         {"ActivateApp", "LaunchApp"},
         false},
    };
    // Has to be set before the start, when the version is asked for. It is unsigned because a
    // plain int would have another D-Bus signature and count as a violation.
    shell.answer("GetVersion", {QVariant::fromValue(1u)});
    startAndWait();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.answer("ActivateApp", c.activated);
        shell.answer("LaunchApp", {}, c.launchError);
        // Clears the calls of the start-up or of the previous case, so that the list compared
        // below is this case's alone.
        shell.clearCalls();
        Opened opened;
        // Written as in a file name, as a hand-edited settings file may have it.
        ASSERT_TRUE(
            workspace->open(testAppID + ".desktop", [&](std::optional<RunningApplication> app,
                                                        std::optional<PlatformError> error) {
                opened = {true, std::move(app), std::move(error)};
            }));
        // The completion must not run inside open(). The reply can only be taken in once the event
        // loop runs in the wait below.
        EXPECT_FALSE(opened.done) << "nothing waits for the shell";
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.done; }, patience));
        EXPECT_EQ(shell.methods(), c.calls);
        // Both calls have to carry the bare ID, so ".desktop" was removed before the shell was
        // asked.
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

// The same idea for openApp(), which reports success as a bool and the failure as the shell's own
// error; its name is empty on success.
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
    // The answers listed here override the defaults set in the loop. "version 1, not running"
    // lists none: the default false from ActivateApp leads to LaunchApp, whose default is success.
    // Version 2 calls Open alone and does not fall back when it fails.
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
        // Answers stay in the fake from case to case, so the defaults are set again each time.
        // Without this the NotFound set for Open in the second case would remain.
        shell.answer("ActivateApp", {false});
        shell.answer("Open", {});
        shell.answer("LaunchApp", {});
        for (const auto& [method, answer] : c.answers)
            shell.answer(method, answer.first, answer.second);
        shell.clearCalls();
        auto link = std::make_unique<ShellConnection>(log);
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->available(); }, patience));
        EXPECT_EQ(link->interfaceVersion(), c.version);
        // The calls the link made while starting. Skipping that many entries below leaves those
        // made by openApp().
        const QStringList atStart = shell.methods();
        OpenedApp opened;
        // The object the completion is tied to; it has to live until the answer has come.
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

// Covers two ends of openApp(): with no extension there the failure still arrives through the
// event loop, not during the call, and a completion whose context object is gone is dropped.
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
    // Destroyed before the event loop runs again, so the reply cannot have been delivered yet. The
    // call itself still goes out, as the wait for Open shows, and only the completion is left out.
    context.reset();
    ASSERT_TRUE(called("Open"));
    QTest::qWait(50);
    EXPECT_FALSE(heard);
}

// A shake's opening asks the shell nothing but to raise (else launch) the application: not for
// the running applications, which only a blocking call would fetch.
TEST_F(ShellBackend, AShakesOpeningMakesNoBlockingCall) {
    startAndWait();
    shell.answer("Open", {});
    // Removes the start-up calls, so that the comparison at the end would reveal a GetRunningApps,
    // or anything else asked besides Open.
    shell.clearCalls();
    bool done = false;
    ApplicationOpener::open(*workspace, log, testAppID, [&](auto, auto) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, patience));
    EXPECT_EQ(shell.methods(), QStringList{"Open"});
}

TEST_F(ShellBackend, AnApplicationWithoutEntryIsNotOpenedAndTheShellNotAsked) {
    startAndWait();
    shell.clearCalls();
    // This local hides the fixture's method of the same name. open() returns false for an
    // application without an entry, and then the completion must not run later either.
    bool called = false;
    EXPECT_FALSE(workspace->open("org.example.Unknown", [&](auto, auto) { called = true; }));
    QTest::qWait(50);
    EXPECT_FALSE(called);
    EXPECT_TRUE(shell.methods().isEmpty());
}

// The glow's halo goes to the shell as an image with the first showing and again with each
// later colour; the shell draws it centred on the pointer's hot spot.
TEST_F(ShellBackend, TheHaloGoesToTheShellWithTheFirstShowingAndEachLaterColour) {
    startAndWait();
    shell.clearCalls();
    // Goes through all recorded calls and keeps the last image, decoded from the PNG bytes in the
    // first argument. With no such call it returns a null image.
    const auto lastImage = [&] {
        QImage image;
        for (const testing::ShellCall& call : shell.calls())
            if (call.method == "SetGlowImage") {
                EXPECT_EQ(call.arguments.at(1).toUInt(), 52u);
                image.loadFromData(call.arguments.at(0).toByteArray(), "PNG");
            }
        return image;
    };
    // The halo's centre, 5 right of and 6 below the image's centre (the pointer's hot spot).
    const auto centre = [](const QImage& image) {
        // The middle of the width serves for both directions, so the image is taken to be square.
        // An image 100 wide would be read at (55, 56).
        const int middle = image.width() / 2;
        return image.pixelColor(middle + 5, middle + 6);
    };
    glow->setColor(QColor(0, 0, 255));
    QTest::qWait(50);
    EXPECT_TRUE(shell.methods().isEmpty()) << "a colour alone sends nothing";

    glow->show(true);
    ASSERT_TRUE(called("ShowGlow"));
    // The order matters: the image has to be with the shell before it is told to show the glow.
    EXPECT_EQ(shell.methods(), (QStringList{"SetGlowImage", "ShowGlow"}));
    EXPECT_EQ(shell.calls().back().arguments, QVariantList{true});
    const QImage blue = lastImage();
    ASSERT_FALSE(blue.isNull());
    EXPECT_GT(centre(blue).alpha(), 0);
    EXPECT_GT(centre(blue).blue(), centre(blue).red());
    // The corner lies outside the halo and must be fully transparent.
    EXPECT_EQ(blue.pixelColor(0, 0).alpha(), 0);

    // Changing the colour while the glow is showing sends a new image but no second ShowGlow,
    // which the count at the end confirms.
    glow->setColor(QColor(0, 255, 0));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shell.methods().count("SetGlowImage") == 2; }, patience));
    EXPECT_GT(centre(lastImage()).green(), centre(lastImage()).blue());
    glow->hide();
    EXPECT_TRUE(called("HideGlow"));
    EXPECT_EQ(shell.methods().count("ShowGlow"), 1);
}

// Gives every part some state, takes the extension away and brings it back, and expects that state
// to be sent again without the test setting it a second time.
TEST_F(ShellBackend, GoneAndBackTheProgramPicksUpAgain) {
    startAndWait();
    // The monitor ignores its events; it is there so that samples have to be asked for again on
    // return.
    pointer->addGlobalMonitor(shakeEventMask, [](const PointerEvent&) {});
    using Kind = StatusPanelRow::Kind;
    panel->setMenu({{Kind::toggle, "enabled", "Aktiv", true, true, ""}});
    panel->setIcon(QImage(18, 18, QImage::Format_ARGB32));
    // One showing is enough for the image to be sent, and the backend must send it again on return
    // although the glow is hidden by then.
    glow->show(true);
    glow->hide();
    ASSERT_TRUE(called("SetGlowImage"));
    ASSERT_TRUE(called("SetStatusMenu"));

    // Changed while the backend still holds the earlier, empty answer. Seeing "foot" after the
    // return therefore proves that the question was asked anew.
    shell.answer("GetFrontApp", {QStringLiteral("foot")});
    shell.vanish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connection->available(); }, patience));
    EXPECT_EQ(workspace->frontmostAppID({}), std::nullopt);
    EXPECT_TRUE(workspace->runningApplications().empty());
    // From here on the recorded calls belong to the time after the extension went, so the checks
    // after its return cannot be met by old ones.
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
    // Subscribing has to come before everything else on each return, just as at the first start.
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
    // Equal rows must lead to no second call; the short wait gives one the time to show up if it
    // was sent.
    panel->setMenu(rows);
    QTest::qWait(50);
    EXPECT_EQ(shell.methods().count("SetStatusMenu"), 1);
    std::vector<std::string> chosen;
    panel->onActivated = [&](const std::string& id) { chosen.push_back(id); };
    // The way back: the ID that was sent with the row returns in the signal and is handed to
    // onActivated.
    shell.sendSignal(ownName(), "StatusMenuActivated", {QStringLiteral("quit")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.empty(); }, patience));
    EXPECT_EQ(chosen, std::vector<std::string>{"quit"});
}

TEST_F(ShellBackend, ARefusedProgramIsNotServed) {
    shell.answer("Subscribe", {}, "org.freedesktop.DBus.Error.AccessDenied");
    // Not startAndWait(), since the connection never becomes available once Subscribe has been
    // refused.
    start();
    ASSERT_TRUE(called("Subscribe"));
    // A monitor added after the refusal must not lead to StartPointerSamples, which the list of
    // calls at the end checks.
    pointer->addGlobalMonitor(shakeEventMask, [](const PointerEvent&) {});
    // Counts the log lines with the Danish word for "refused". It must be exactly one, so the
    // refusal is neither passed over in silence nor repeated.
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
    // Makes a blocking call from the test's thread, which works because the fake replies from its
    // own. The returned error name is empty when the call succeeded.
    const auto call = [](const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(shellBusName), QString::fromLatin1(shellObjectPath),
            QString::fromLatin1(shellInterface), method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message).errorName();
    };
    // No answer is set for Open, yet this is no violation, because Open returns nothing. The next
    // two calls fail on their signatures: none at all, and "u", where a string is expected.
    EXPECT_EQ(call("Open", {QStringLiteral("foot")}), QString());
    EXPECT_EQ(call("Open", {}), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(call("ActivateApp", {1u}), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(call("RaiseEverything", {}), "org.freedesktop.DBus.Error.UnknownMethod");
    // The three refused calls are not recorded, and a caller's mistake is not counted among the
    // violations, which are about what the fake itself answers or sends.
    EXPECT_EQ(shell.methods(), QStringList{"Open"});
    EXPECT_TRUE(shell.violations().isEmpty());

    // Each of these four lines adds one violation. The first, for instance, gives an unsigned
    // number as the answer where a string is described.
    shell.answer("GetFrontApp", {42u});
    shell.answer("Subscribe", {true});
    shell.sendSignal(ownName(), "FrontAppChanged", {7u});
    shell.sendSignal(ownName(), "AppsChanged", {});
    EXPECT_EQ(shell.violations().size(), 4) << shell.violations().join('\n').toStdString();
}

} // namespace
} // namespace kvip::gnome
