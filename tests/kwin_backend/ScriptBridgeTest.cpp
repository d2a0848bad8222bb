// The KDE Plasma backend against a stand-in KWin on a private session bus: loading its script,
// who may call it, the long poll, and what it makes of what the script sends.

#include "ScriptBridge.hpp"

#include "FakeKWin.hpp"
#include "KWinOwner.hpp"
#include "ScriptLoader.hpp"
#include "ScriptPointerMonitors.hpp"
#include "ScriptWorkspace.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/kwin/ScriptInterface.hpp"
#include "kvip/platform/ModifierFlags.hpp"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace kvip::kwin {
namespace {

using testing::FakeKWin;

constexpr int patience = 30000; // ms; the waits return as soon as the condition holds
// How long the bridge holds a poll that has nothing to carry. Short, so the tests soon see a
// renewal, yet it must outlast one FrontApp round trip, or the checks that a poll is still held
// would fail.
constexpr std::chrono::milliseconds renewal{300};
const QString scriptFile = QStringLiteral("/opt/kvip/kwin-script/contents/code/main.js");
const QString plugin = QString::fromLatin1(scriptPluginName);
// Must be the ID of an installed entry: the tests expect it to have a location, and its launch to
// write the file "launched" in the home directory.
const std::string testAppID = "kvip-kwin-test";

class ScriptBackend : public ::testing::Test {
protected:
    // Called by each test that wants the whole backend rather than from SetUp, since the loader
    // test needs an owner alone.
    void start() {
        owner = std::make_unique<KWinOwner>();
        bridge = std::make_unique<ScriptBridge>(*owner, log, renewal);
        // The modifiers are read through a function when they are needed, so a test can change
        // them after start(). The last callback collects the point at which a batch of samples
        // ends.
        pointer = std::make_unique<ScriptPointerMonitors>(
            *bridge, clock, [this] { return modifiers; }, [this](Point at) { ends.push_back(at); });
        workspace = std::make_unique<ScriptWorkspace>(
            *bridge, log, [this](const std::string& appID, std::function<void(std::string)> done) {
                // Gives the token at once, within the call. The app ID in it lets a test see for
                // which app the launch got it.
                tokensAskedFor.push_back(appID);
                done("token-for-" + appID);
            });
        ASSERT_TRUE(bridge->serving());
    }
    // Reverse order of start(): the pointer and workspace parts hold references to the bridge, and
    // the bridge to the owner.
    void TearDown() override {
        workspace.reset();
        pointer.reset();
        bridge.reset();
        owner.reset();
    }
    // Waiting runs the event loop that produces the answer; a plain blocking wait would hold it
    // up. After a timeout the empty message has neither the reply nor the error type, so the
    // caller's type check fails too.
    QDBusMessage replyTo(int call) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return kwin.reply(call).has_value(); }, patience));
        return kwin.reply(call).value_or(QDBusMessage());
    }
    // The script's greeting, accepted.
    void hello() {
        const QDBusMessage reply =
            replyTo(kwin.call("Hello", {QStringLiteral("{\"version\": 1}")}));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_TRUE(bridge->scriptPresent());
    }
    // The requests of the answer to one Poll.
    QJsonArray poll() {
        // With nothing to carry, this takes the renewal time and gives an empty array.
        const QDBusMessage reply = replyTo(kwin.call("Poll"));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().size() != 1)
            return {};
        return QJsonDocument::fromJson(reply.arguments().at(0).toString().toUtf8()).array();
    }
    static QString requestName(const QJsonArray& requests, qsizetype i = 0) {
        return requests.size() > i ? requests.at(i)[QLatin1String("do")].toString() : QString();
    }

    FakeKWin kwin{{plugin}};
    fakes::FakeSystemLog log;
    fakes::FakeClock clock;
    std::uint64_t modifiers = 0;
    std::vector<Point> ends;
    std::vector<std::string> tokensAskedFor;
    std::unique_ptr<KWinOwner> owner;
    std::unique_ptr<ScriptBridge> bridge;
    std::unique_ptr<ScriptPointerMonitors> pointer;
    std::unique_ptr<ScriptWorkspace> workspace;
};

TEST_F(ScriptBackend, LoadsItsScriptAfterALeftoverAndUnloadsItAtQuit) {
    // The stand-in starts with a script of the same name loaded, as a crashed copy leaves it;
    // KWin would refuse a second load of the name.
    ASSERT_EQ(kwin.loaded(), std::set<QString>{plugin});
    owner = std::make_unique<KWinOwner>();
    ASSERT_EQ(owner->owner(), kwin.uniqueName());
    {
        ScriptLoader loader(*owner, log, scriptFile, plugin);
        // Three calls make a full load: unload, load, run. Waiting for the count first lets the
        // comparison check their order too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return kwin.scriptingCalls().size() == 3; }, patience));
        EXPECT_EQ(kwin.scriptingCalls(),
                  (QStringList{"unloadScript " + plugin, "loadScript " + scriptFile + " " + plugin,
                               QStringLiteral("run /Scripting/Script1")}));
        EXPECT_EQ(kwin.loaded(), std::set<QString>{plugin});
    }
    // Checked without waiting: by the time the loader's destructor returns, its unload must have
    // been handled.
    EXPECT_EQ(kwin.scriptingCalls().size(), 4);
    EXPECT_EQ(kwin.scriptingCalls().value(3), "unloadScript " + plugin);
    EXPECT_TRUE(kwin.loaded().empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ScriptBackend, LoadsAgainWhenKWinRestarts) {
    start();
    // A local on top of the fixture's owner, so it is gone before TearDown resets the owner it
    // refers to.
    ScriptLoader loader(*owner, log, scriptFile, plugin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kwin.scriptingCalls().size() == 3; }, patience));
    hello();
    bool gone = false;
    QObject::connect(bridge.get(), &ScriptBridge::scriptGone, [&] { gone = true; });

    const QString before = kwin.uniqueName();
    kwin.restart();
    EXPECT_NE(kwin.uniqueName(), before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kwin.scriptingCalls().size() == 6; }, patience));
    EXPECT_EQ(kwin.scriptingCalls().mid(3),
              (QStringList{"unloadScript " + plugin, "loadScript " + scriptFile + " " + plugin,
                           QStringLiteral("run /Scripting/Script2")}));
    EXPECT_TRUE(gone);
    EXPECT_FALSE(bridge->scriptPresent());
    // The new KWin's script is served, from the new owner.
    hello();
}

TEST_F(ScriptBackend, OnlyTheOwnerOfKWinsNameMayCall) {
    start();
    // The same argument for each method, as the sender is what counts. AccessDenied tells this
    // refusal from the InvalidArgs that a malformed call from the owner gets.
    for (const char* method : {"Hello", "FrontApp", "PointerSamples"}) {
        const QDBusMessage refused =
            replyTo(kwin.callAsStranger(QString::fromLatin1(method), {QStringLiteral("[]")}));
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage) << method;
        EXPECT_EQ(refused.errorName(), "org.freedesktop.DBus.Error.AccessDenied") << method;
    }
    EXPECT_FALSE(bridge->scriptPresent());
    std::vector<std::string> refusals;
    for (const std::string& line : log.lines)
        if (line.find("afviste") != std::string::npos)
            refusals.push_back(line);
    // Three refused calls, Hello, FrontApp and PointerSamples, leave one line, and it names the
    // first of them.
    ASSERT_EQ(refusals.size(), 1u) << "one line for a run of refusals";
    EXPECT_NE(refusals[0].find("Hello"), std::string::npos) << refusals[0];
    // The refusals must not shut out the real owner.
    hello();
}

TEST_F(ScriptBackend, ThePollIsRenewedWithNoRequestAndCarriesRequestsAtOnce) {
    start();
    // Before its Hello, a script gets no requests.
    EXPECT_EQ(replyTo(kwin.call("Poll")).type(), QDBusMessage::ErrorMessage);
    hello();
    const int held = kwin.call("Poll");
    // A call made after the poll is answered while the poll is still held.
    ASSERT_EQ(replyTo(kwin.call("FrontApp", {QString()})).type(), QDBusMessage::ReplyMessage);
    // Calls from one connection arrive in order, so FrontApp's answer proves that the poll has
    // reached the bridge. Without that step a missing reply could just mean the poll was still on
    // its way.
    EXPECT_FALSE(kwin.reply(held));
    // Nothing was asked for, so the answer comes from the renewal after 300 ms and is an empty
    // list, not an error.
    const QDBusMessage renewed = replyTo(held);
    ASSERT_EQ(renewed.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(renewed.arguments().value(0).toString(), "[]");

    // A request goes out with the poll that is held, as soon as it is made.
    const int next = kwin.call("Poll");
    ASSERT_EQ(replyTo(kwin.call("FrontApp", {QString()})).type(), QDBusMessage::ReplyMessage);
    // The first monitor makes the bridge ask for samples, which is the request this poll should
    // carry.
    const auto token = pointer->addGlobalMonitor(shakeEventMask, [](const PointerEvent&) {});
    ASSERT_TRUE(token);
    const QDBusMessage carried = replyTo(next);
    const QJsonArray requests =
        QJsonDocument::fromJson(carried.arguments().value(0).toString().toUtf8()).array();
    EXPECT_EQ(requestName(requests), "startSamples");
    // Requests made while no poll is held wait for the next one.
    pointer->removeMonitor(*token);
    EXPECT_EQ(requestName(poll()), "stopSamples");

    // A second poll while one is held: the older one is answered with none.
    const int older = kwin.call("Poll");
    ASSERT_EQ(replyTo(kwin.call("FrontApp", {QString()})).type(), QDBusMessage::ReplyMessage);
    const int newer = kwin.call("Poll");
    EXPECT_EQ(replyTo(older).arguments().value(0).toString(), "[]");
    // The newer poll is now the held one and ends with the ordinary renewal.
    EXPECT_EQ(replyTo(newer).arguments().value(0).toString(), "[]");
}

TEST_F(ScriptBackend, SamplesBecomePointerEventsWithTheHeldModifiers) {
    start();
    std::vector<PointerEvent> seen;
    // Added before the greeting, so no script is there to ask yet; the request has to follow from
    // Hello.
    const auto token = pointer->addGlobalMonitor(shakeEventMask,
                                                 [&](const PointerEvent& e) { seen.push_back(e); });
    hello();
    // A script that starts (again) is asked for samples while a monitor listens.
    EXPECT_EQ(requestName(poll()), "startSamples");

    modifiers = ModifierFlag::option;
    clock.seconds = 500.0;
    // Samples come in threes: x, y and age in milliseconds. With the clock at 500.0 the first is
    // (10, 20) at 500.0 - 0.016 = 499.984, the second (-30, 25) with age 0 at 500.0.
    ASSERT_EQ(replyTo(kwin.call("PointerSamples", {QStringLiteral("[10,20,16,-30,25,0]")})).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, patience));
    EXPECT_EQ(seen[0].type, PointerEventType::mouseMoved);
    EXPECT_EQ(seen[0].location, (Point{10, 20}));
    EXPECT_DOUBLE_EQ(seen[0].timestamp, 500.0 - 0.016);
    EXPECT_EQ(seen[1].location, (Point{-30, 25}));
    EXPECT_DOUBLE_EQ(seen[1].timestamp, 500.0);
    for (const PointerEvent& event : seen) {
        EXPECT_EQ(event.modifierFlags, ModifierFlag::option);
        EXPECT_EQ(event.pressedMouseButtons, 0u);
    }
    // One end for the batch, at its last point, not one for each sample.
    EXPECT_EQ(ends, std::vector<Point>{(Point{-30, 25})});

    // What does not have the form is refused whole.
    const QDBusMessage refused = replyTo(kwin.call("PointerSamples", {QStringLiteral("[1,2]")}));
    // Two numbers do not make up a sample, and no event may come of them: seen stays at 2.
    EXPECT_EQ(refused.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(seen.size(), 2u);
    pointer->removeMonitor(*token);
}

TEST_F(ScriptBackend, FrontAppReportsReachTheObservers) {
    start();
    hello();
    int reports = 0;
    workspace->observeFrontApplicationChanges([&] { ++reports; });
    struct Case {
        QString reported;
        std::optional<std::string> front;
        int reports;
    };
    // The report counts are running totals. The same app twice reports once, a ".desktop" ending
    // is dropped, and an empty name means that nothing is in front, which is a change too.
    for (const Case& c :
         {Case{"org.kde.konsole", "org.kde.konsole", 1},
          Case{"org.kde.konsole", "org.kde.konsole", 1},
          Case{"org.kde.dolphin.desktop", "org.kde.dolphin", 2}, Case{"", std::nullopt, 3}}) {
        ASSERT_EQ(replyTo(kwin.call("FrontApp", {c.reported})).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(workspace->frontmostAppID({}), c.front) << c.reported.toStdString();
        EXPECT_EQ(reports, c.reports) << c.reported.toStdString();
    }
    ASSERT_EQ(replyTo(kwin.call("FrontApp", {QStringLiteral("org.kde.konsole")})).type(),
              QDBusMessage::ReplyMessage);
    // KWin gone: nothing is in front.
    kwin.restart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace->frontmostAppID({}); }, patience));
    // Three from the cases, one for Konsole coming back, and one for KWin going away.
    EXPECT_EQ(reports, 5);
}

TEST_F(ScriptBackend, OpenRaisesThroughTheScriptElseLaunchesWithAToken) {
    start();
    hello();
    const QString launched = QDir::homePath() + QStringLiteral("/launched");
    std::vector<std::optional<RunningApplication>> done;
    const auto completion = [&](std::optional<RunningApplication> app,
                                std::optional<PlatformError>) { done.push_back(app); };

    // The script has a window of the app: it raises it, and nothing is launched.
    ASSERT_TRUE(workspace->open(testAppID, completion));
    // An unknown app is turned down at once through the return value. Its completion is not
    // expected to run, as the first entry in done has to be the test app's.
    EXPECT_FALSE(workspace->open("kvip-no-such-app", completion));
    QJsonArray requests = poll();
    ASSERT_EQ(requestName(requests), "activate");
    EXPECT_EQ(requests.at(0)[QLatin1String("app")].toString().toStdString(), testAppID);
    const auto serial = requests.at(0)[QLatin1String("serial")].toInteger();
    // The serial pairs the answer with its open. The test waits for the completion rather than for
    // this call's own reply.
    kwin.call("Activated", {QStringLiteral("{\"serial\": %1, \"activated\": true}").arg(serial)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 1; }, patience));
    ASSERT_TRUE(done[0]);
    EXPECT_EQ(done[0]->appID, testAppID);
    EXPECT_TRUE(tokensAskedFor.empty());

    // It has none: the entry is launched with an activation token for the app.
    ASSERT_TRUE(workspace->open(testAppID, completion));
    requests = poll();
    const auto second = requests.at(0)[QLatin1String("serial")].toInteger();
    EXPECT_NE(second, serial);
    kwin.call("Activated", {QStringLiteral("{\"serial\": %1, \"activated\": false}").arg(second)});
    // The completion and the launched process are separate events, so both are waited for.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return done.size() == 2 && QFile::exists(launched); }, patience));
    EXPECT_EQ(tokensAskedFor, std::vector<std::string>{testAppID});
    QFile file(launched);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray token = "token-for-" + QByteArray::fromStdString(testAppID);
    // The launched entry writes two lines, and each must be the token made for this app.
    EXPECT_EQ(file.readAll(), token + "\n" + token + "\n");
    // Removed so that the file's return below proves a new launch.
    QFile::remove(launched);

    // Without its script the program launches at once.
    kwin.restart();
    // No ScriptLoader runs here and no Hello follows, so once the bridge notices the restart it
    // stays without a script.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bridge->scriptPresent(); }, patience));
    ASSERT_TRUE(workspace->open(testAppID, completion));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(launched); }, patience));
    // The second token belongs to this last open; the one that raised a window asked for none.
    EXPECT_EQ(tokensAskedFor.size(), 2u);
}

TEST_F(ScriptBackend, RunningApplicationsAreTheScriptsWindows) {
    start();
    hello();
    // Four windows, two applications: pids 10 and 11 share an app and become one entry, 12 has an
    // app with no installed entry, and 13 names no app and is left out.
    kwin.answerListWindows(QStringLiteral(
        R"([{"pid": 10, "app": "kvip-kwin-test"}, {"pid": 11, "app": "kvip-kwin-test"},
            {"pid": 12, "app": "org.example.Unknown"}, {"pid": 13, "app": ""}])"));
    const int held = kwin.call("Poll");
    ASSERT_EQ(replyTo(kwin.call("FrontApp", {QString()})).type(), QDBusMessage::ReplyMessage);
    const std::vector<RunningApplication> running = workspace->runningApplications();
    EXPECT_TRUE(kwin.reply(held));
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0].appID, testAppID);
    EXPECT_TRUE(running[0].location);
    // An app that cannot be looked up is still listed, without a location and with its ID repeated
    // in the last field.
    EXPECT_EQ(running[1],
              (RunningApplication{"org.example.Unknown", std::nullopt, "org.example.Unknown"}));
}

} // namespace
} // namespace kvip::kwin
