// kvip-gnome-figures: the real kvip-ai on a headless GNOME Shell under Wayland (run it through
// figures.sh, inside the GNOME fixture). Prints one "name: value" line per figure:
// - completing injected event -> running application's window focused, as the shell notes the
//   focus change (its monotonic clock is the driver's);
// - the program's wake-ups (context switches, every thread) and CPU while the pointer is still.

#include "FigureReport.hpp"
#include "Gesture.hpp"
#include "ProcessStats.hpp"
#include "RemoteDesktopDriver.hpp"
#include "Session.hpp"
#include "ShellEvalJson.hpp"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

using namespace kvip::e2e;
using kvip::gnome::testing::evalJson;
using kvip::gnome::testing::ShellBus;
using kvip::testing::RemoteDesktopDriver;

namespace {

constexpr int runs = 15;
constexpr int originX = 640, originY = 400;

void pause(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

// The shell notes each focus change with its own monotonic time (µs).
const char* focusRecorder =
    "(() => { const {GLib, Shell} = imports.gi; global._kvipFocus = [];"
    " global.display.connect('notify::focus-window', () => { const w = global.display.focus_window;"
    " global._kvipFocus.push([w ? Shell.WindowTracker.get_default().get_window_app(w).get_id() :"
    " '', GLib.get_monotonic_time()]); }); return true; })()";

// The first time after `afterNs` that `app` got the focus, in ns.
std::optional<std::int64_t> focusedAt(ShellBus& bus, const std::string& app, std::int64_t afterNs) {
    const auto changes = evalJson(bus, "global._kvipFocus");
    if (!changes || !changes->is_array())
        return std::nullopt;
    for (const auto& change : *changes) {
        const std::int64_t ns = change[1].get<std::int64_t>() * 1000;
        if (change[0] == app && ns >= afterNs)
            return ns;
    }
    return std::nullopt;
}

std::string lastFocused(ShellBus& bus) {
    const auto changes = evalJson(bus, "global._kvipFocus");
    return changes && changes->is_array() && !changes->empty()
               ? changes->back()[0].get<std::string>()
               : std::string();
}

bool focus(ShellBus& bus, const std::string& app) {
    const auto done = evalJson(
        bus, "(() => { const {Shell} = imports.gi; const t = Shell.WindowTracker.get_default();"
             " const w = global.get_window_actors().map(a => a.meta_window).find(w => "
             "t.get_window_app(w).get_id() === " +
                 nlohmann::json(app).dump() +
                 "); if (!w) return false; Main.activateWindow(w,"
                 " global.display.get_current_time_roundtrip()); return true; })()");
    return done && done->is_boolean() && done->get<bool>();
}

bool waitFor(ShellBus& bus, const std::function<bool()>& condition, int seconds = 30) {
    return bus.waitUntil(condition, std::chrono::seconds(seconds));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ShellBus bus;
    auto input = RemoteDesktopDriver::open();
    if (!input) {
        std::fprintf(stderr, "kvip-gnome-figures: no remote-desktop input\n");
        return 1;
    }
    const std::string target = "org.gtk.Demo4.desktop";
    session::writeSettings(Settings::withActions({{"none", {}, "org.gtk.Demo4"}}));
    KvipAI kvip;
    if (!kvip.waitUntilReady()) {
        std::fprintf(stderr, "kvip-gnome-figures: kvip-ai did not start\n");
        return 1;
    }
    std::mt19937 random(7);
    evalJson(bus, focusRecorder);
    QProcess terminal;
    terminal.start(QStringLiteral("foot"), {});

    // Launch the target once; every later shake finds it running behind the terminal.
    input->moveTo(originX, originY);
    input->play(wave(humanShake(125), random));
    waitFor(bus, [&] { return focusedAt(bus, target, 0).has_value(); });
    std::vector<double> running;
    for (int i = 0; i < runs; ++i) {
        if (!focus(bus, "foot.desktop") ||
            !waitFor(bus, [&] { return lastFocused(bus) == "foot.desktop"; }))
            continue;
        pause(1100); // past the cooldown
        input->moveTo(originX, originY);
        const auto steps = wave(humanShake(125), random);
        const auto completing = completingStep(steps, originX);
        const std::vector<std::int64_t> sent = input->play(steps);
        if (!completing)
            continue;
        const std::int64_t completedNs = sent.at(*completing);
        std::optional<std::int64_t> at;
        waitFor(bus, [&] { return (at = focusedAt(bus, target, completedNs)).has_value(); }, 10);
        if (at)
            running.push_back(double(*at - completedNs) / 1e6);
    }
    report("completing injected event -> running app's window focused", summary(running, "ms"));

    pause(2000);
    const auto before = processStats(kvip.pid());
    pause(10000);
    const auto after = processStats(kvip.pid());
    if (before && after)
        report("pointer still for 10 s: wake-ups / CPU",
               QStringLiteral("%1 / %2 ms")
                   .arg(after->contextSwitches - before->contextSwitches)
                   .arg((after->cpuSeconds - before->cpuSeconds) * 1000, 0, 'f', 1));
    terminal.kill();
    terminal.waitForFinished();
    return 0;
}
