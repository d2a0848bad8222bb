/*
 * Drives a running GNOME Shell for the tests and reads its state back. Questions travel as
 * JavaScript through evalJson on the fixture's bus, and a missing or unexpected answer becomes a
 * plain value such as "?", 0 or an empty list, so a polling caller can simply ask again. Gestures
 * take the other path, through the input driver that SetUp opens, so shake needs a successful
 * SetUp first.
 */
#include "GnomeSession.hpp"

#include "Gesture.hpp"
#include "ShellEvalJson.hpp"

#include <QProcess>
#include <QThread>
#include <csignal>
#include <nlohmann/json.hpp>

namespace kvip::e2e::gnome {

namespace {

using kvip::gnome::testing::evalJson;

// An element that is not a string becomes an empty one, so the list keeps its length and order.
QStringList strings(const std::optional<nlohmann::json>& value) {
    QStringList list;
    if (value && value->is_array())
        for (const auto& each : *value)
            list << QString::fromStdString(each.is_string() ? each.get<std::string>() : "");
    return list;
}

// A JavaScript expression pasted into larger scripts; it yields null while the panel button does
// not exist.
constexpr const char* panelItems = "(() => { const b = Main.panel.statusArea['kvip-ai'];"
                                   " return b ? b.menu._getMenuItems() : null; })()";

} // namespace

void OnGnome::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Seeding from the test's name gives each test its own waves without depending on the clock or
    // on which tests ran before.
    random.seed(std::uint32_t(qHash(QString::fromUtf8(info->name()))));
    std::string error;
    input = RemoteDesktopDriver::open(&error);
    ASSERT_TRUE(input) << error;
}

void OnGnome::TearDown() {
    input.reset();
}

std::string OnGnome::focusedApp() {
    const auto id = evalJson(bus, "(() => { const w = global.display.focus_window; return w ?"
                                  " imports.gi.Shell.WindowTracker.get_default()"
                                  ".get_window_app(w).get_id() : ''; })()");
    // Neither "?" nor the empty string for no focused window matches a desktop ID, so
    // waitUntilFocused keeps polling through both.
    return id && id->is_string() ? id->get<std::string>() : "?";
}

bool OnGnome::waitUntilFocused(const std::string& desktopID) {
    return bus.waitUntil([&] { return focusedApp() == desktopID; }, patience);
}

int OnGnome::focusedPid() {
    const auto pid = evalJson(
        bus, "(() => { const w = global.display.focus_window; return w ? w.get_pid() : 0; })()");
    return pid && pid->is_number() ? pid->get<int>() : 0;
}

std::optional<QStringList> OnGnome::panelMenu() {
    const auto items = evalJson(
        bus, std::string("(() => { const items = ") + panelItems +
                 "; return items ? items.map(i => i.label ? i.label.text : '---') : null; })()");
    // A JSON null means the button is absent, which differs from a menu without rows: that one
    // returns an empty list.
    if (!items || items->is_null())
        return std::nullopt;
    return strings(items);
}

// The label must match exactly; dump() turns it into a quoted, escaped JavaScript string. True
// means that the row was found and activated, so callers wait separately for the effect.
bool OnGnome::choosePanelRow(const QString& label) {
    const auto chosen = evalJson(
        bus, std::string("(() => { const items = ") + panelItems +
                 "; const item = items && items.find(i => i.label && i.label.text === " +
                 nlohmann::json(label.toStdString()).dump() +
                 "); if (!item) return false; item.emit('activate', null); return true; })()");
    return chosen && chosen->is_boolean() && chosen->get<bool>();
}

std::vector<int> OnGnome::windowProcesses(const std::string& desktopID) {
    const auto pids = evalJson(
        bus, "global.get_window_actors().map(a => a.meta_window).filter(w => "
             "imports.gi.Shell.WindowTracker.get_default().get_window_app(w).get_id() === " +
                 nlohmann::json(desktopID).dump() + ").map(w => w.get_pid())");
    std::vector<int> list;
    if (pids && pids->is_array())
        for (const auto& pid : *pids)
            list.push_back(pid.get<int>());
    return list;
}

QStringList OnGnome::windowTitles() {
    return strings(evalJson(bus, "global.get_window_actors().map(a => a.meta_window.get_title()"
                                 " || '')"));
}

void OnGnome::shake(const std::vector<std::string>& held) {
    input->moveTo(centreX, centreY);
    // Declared before the wave, so it stays in scope until the motion has been played and synced.
    kvip::testing::HeldKeys keys(*input, held);
    input->play(wave(humanShake(125), random));
    input->sync();
}

bool OnGnome::shakeUntilFocused(const std::string& desktopID,
                                const std::vector<std::string>& held) {
    // Each wave gets a third of the patience, 20 of 60 seconds. The shake comes before the check,
    // so one is made even if the application already has the focus.
    for (int wave = 0; wave < 3; ++wave) {
        shake(held);
        if (bus.waitUntil([&] { return focusedApp() == desktopID; }, patience / 3))
            return true;
    }
    return false;
}

void OnGnome::settle(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
    bus.drain();
}

bool OnGnome::setExtensionEnabled(bool on) {
    // execute() blocks until the command ends and returns a negative number if it cannot start or
    // crashes, so those cases count as failure too.
    return QProcess::execute(QStringLiteral("gnome-extensions"),
                             {on ? QStringLiteral("enable") : QStringLiteral("disable"),
                              QStringLiteral("kvip-ai@kvip.dk")}) == 0;
}

// Sends the signal without waiting for the processes to exit. Pass real PIDs only: focusedPid's 0
// would signal the test's own process group.
void endProcesses(const std::vector<int>& pids) {
    for (const int pid : pids)
        ::kill(pid, SIGTERM);
}

} // namespace kvip::e2e::gnome
