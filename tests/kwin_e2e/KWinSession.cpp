/*
 * Drives a running KWin along two paths: questions and window changes go as scripts through kwin,
 * pointer and keys through input, which SetUp opens. Nothing about windows is cached, so each
 * check asks KWin again, and waits poll until the change shows or their time runs out. A shake
 * needs input open, and restartKWin replaces that object, so keep no pointer to it across the
 * call.
 */
#include "KWinSession.hpp"

#include "Gesture.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QThread>
#include <csignal>

namespace kvip::e2e::kwin {

namespace {

std::string kwinOwner() {
    const auto reply =
        QDBusConnection::sessionBus().interface()->serviceOwner(QStringLiteral("org.kde.KWin"));
    return reply.isValid() ? reply.value().toStdString() : std::string();
}

} // namespace

void OnKWin::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Seeded from the test's name, so tests draw different waves without depending on the order
    // they run in.
    random.seed(std::uint32_t(qHash(QString::fromUtf8(info->name()))));
    std::string error;
    input = FakeInput::open(&error);
    ASSERT_TRUE(input) << error;
}

void OnKWin::TearDown() {
    endApps({alphaID, betaID, gammaID});
    input.reset();
}

std::optional<std::string> OnKWin::activeApp() {
    return testing::activeApp(kwin);
}

bool OnKWin::waitUntilActive(const std::string& appID) {
    return testing::waitUntil([&] { return activeApp() == appID; }, patienceMs);
}

int OnKWin::activePid() {
    const auto pid = kwin.evaluate("workspace.activeWindow ? workspace.activeWindow.pid : 0");
    return pid && pid->is_number() ? pid->get<int>() : 0;
}

std::vector<KWinWindow> OnKWin::windows() {
    // No answer from KWin gives an empty list too, so an empty result alone does not prove that
    // the windows are gone.
    return testing::kwinWindows(kwin).value_or(std::vector<KWinWindow>{});
}

std::vector<int> OnKWin::windowProcesses(const std::string& appID) {
    std::vector<int> pids;
    for (const KWinWindow& window : windows())
        if (window.appID == appID)
            pids.push_back(window.pid);
    return pids;
}

std::optional<QPoint> OnKWin::pointer() {
    const auto at = kwin.evaluate("[workspace.cursorPos.x, workspace.cursorPos.y]");
    if (!at || !at->is_array() || at->size() != 2)
        return std::nullopt;
    return QPoint((*at)[0].get<int>(), (*at)[1].get<int>());
}

void OnKWin::shake(const std::vector<std::uint32_t>& held) {
    input->moveTo(centreX, centreY);
    // Lives to the end of the function, so it is destroyed only after the wave is played and
    // synced.
    testing::HeldKeys keys(*input, held);
    input->play(wave(humanShake(125), random));
    input->sync();
}

bool OnKWin::shakeUntilActive(const std::string& appID, const std::vector<std::uint32_t>& held) {
    for (int wave = 0; wave < 3; ++wave) {
        shake(held);
        // 60000 / 3 gives each wave 20 seconds. An app already in front passes after the first
        // wave, so put another in front beforehand.
        if (testing::waitUntil([&] { return activeApp() == appID; }, patienceMs / 3))
            return true;
    }
    return false;
}

void OnKWin::settle(int ms) {
    testing::waitUntil([] { return false; }, ms);
}

bool OnKWin::restartKWin() {
    const std::string before = kwinOwner();
    if (QProcess::execute(QStringLiteral("kwin_wayland"), {QStringLiteral("--replace")}) != 0)
        return false;
    if (!testing::waitUntil(
            [&] {
                // The name can be without an owner during the handover: with ":1.7" before, an
                // empty answer also differs but must not count; ":1.31" does.
                const std::string now = kwinOwner();
                return !now.empty() && now != before;
            },
            patienceMs))
        return false;
    // The old connection died with the old KWin; the new one is granted anew.
    input.reset();
    // Each try opens a new connection until KWin also answers a script; an empty app id is answer
    // enough.
    return testing::waitUntil(
        [&] { return (input = FakeInput::open()) != nullptr && activeApp().has_value(); },
        patienceMs);
}

bool OnKWin::startInFront(const std::string& appID) {
    QProcess::startDetached(QStringLiteral("foot"),
                            {QStringLiteral("--app-id"), QString::fromStdString(appID)});
    return testing::waitUntil([&] { return !windowProcesses(appID).empty(); }, patienceMs) &&
           bringToFront(appID);
}

bool OnKWin::onWindowOf(const std::string& appID, const std::string& statement) {
    return testing::onWindowOf(kwin, appID, statement);
}

bool OnKWin::bringToFront(const std::string& appID) {
    return testing::bringToFront(kwin, appID, patienceMs);
}

// Sends the signal without waiting for the processes to end.
void OnKWin::endApps(const std::vector<std::string>& appIDs) {
    for (const std::string& id : appIDs)
        for (const int pid : windowProcesses(id))
            ::kill(pid, SIGTERM);
}

} // namespace kvip::e2e::kwin
