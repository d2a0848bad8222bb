// kvip-e2e-figures: measures the running kvip-ai side by side on one X server (run it through
// figures.sh, inside the desktop fixture). Prints one "name: value" line per figure.

#include "Desktop.hpp"
#include "FigureReport.hpp"
#include "Gesture.hpp"
#include "Input.hpp"
#include "ProcessStats.hpp"
#include "Session.hpp"
#include "SettingsWindow.hpp"
#include "Tray.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <thread>

using namespace kvip::e2e;
using Clock = std::chrono::steady_clock;

namespace {

// playShake warps the pointer here and gives completingStep the same x, so the engine's replay and
// the real gesture start from one position.
constexpr int originX = 640, originY = 400;
constexpr int runs = 5;

double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Follows _NET_ACTIVE_WINDOW and notes when each change arrived.
class ActiveWindowSpy {
public:
    // xprop prints the current value first and then a line per change. Through a pipe its output
    // would be block-buffered and arrive late, so stdbuf makes it line-buffered.
    ActiveWindowSpy() {
        QObject::connect(&spy_, &QProcess::readyReadStandardOutput, [this] {
            while (spy_.canReadLine()) {
                const QString line = QString::fromLatin1(spy_.readLine()).trimmed();
                // The time is taken when the line is read, so it is accurate only while this
                // thread serves events. The last word of the line is the window ID: "window id #
                // 0x3a00007" gives "0x3a00007".
                changes_.push_back({Clock::now(), line.section(QLatin1Char(' '), -1)});
            }
        });
        spy_.start(QStringLiteral("stdbuf"),
                   {QStringLiteral("-oL"), QStringLiteral("xprop"), QStringLiteral("-root"),
                    QStringLiteral("-spy"), QStringLiteral("_NET_ACTIVE_WINDOW")});
        spy_.waitForStarted();
        // The first line shows that xprop is watching; measuring before it could miss a change.
        waitUntil([this] { return !changes_.empty(); }, 3000);
    }
    ~ActiveWindowSpy() {
        spy_.kill();
        spy_.waitForFinished();
    }
    // When a window of `pid` became active after `since`.
    std::optional<Clock::time_point> activated(qint64 pid, Clock::time_point since) {
        for (const auto& [at, id] : changes_) {
            // Skipping older changes keeps an activation from an earlier round, possibly of the
            // same process, from being taken for this one.
            if (at < since) {
                continue;
            }
            // The owner is looked up after the fact, one xdotool run per change. That is slow but
            // does not touch the result, which is the stored arrival time.
            const auto owner =
                runCommand(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), id});
            if (owner.output.toLongLong() == pid) {
                return at;
            }
        }
        return std::nullopt;
    }

private:
    QProcess spy_;
    std::vector<std::pair<Clock::time_point, QString>> changes_;
};

// Plays a human-like shake from the origin on another thread while this one serves events.
struct PlayedShake {
    // When the step that completes the shake was sent, not when the whole gesture ended.
    Clock::time_point completed;
};
std::optional<PlayedShake> playShake(std::mt19937& random,
                                     const std::function<void()>& whilePlaying = {}) {
    std::vector<Step> steps;
    std::optional<std::size_t> index;
    // A random wave need not satisfy the engine, so new ones are drawn until one completes a
    // shake; the index then names its deciding step.
    while (!index) {
        steps = wave(humanShake(1000), random);
        index = completingStep(steps, originX);
    }
    desktop::warpPointer(originX, originY);
    std::atomic<bool> done = false;
    // Playing blocks for the length of the gesture. On its own thread it leaves this one free to
    // run whilePlaying and to timestamp the active-window changes that arrive before the gesture
    // ends.
    std::thread player([&] {
        input::play(steps);
        done = true;
    });
    waitUntil(
        [&] {
            if (whilePlaying) {
                whilePlaying();
            }
            return bool(done);
        },
        10000);
    // The thread uses steps and done by reference, so it must end before they go out of scope,
    // even when the wait above ran out. The send times are complete after this too.
    player.join();
    return PlayedShake{input::sentTimes().at(*index)};
}

void startUp() {
    std::vector<double> ready, tray;
    for (int i = 0; i < runs; ++i) {
        // A socket file left by an earlier copy is removed so that the probe below finds the one
        // this run creates.
        QFile::remove(session::runtimeSocket());
        const auto started = Clock::now();
        KvipAI kvip;
        std::optional<double> readyAt, trayAt;
        waitUntil(
            [&] {
                // Both milestones are polled in one loop and keep their first success. A probe may
                // wait up to 50 ms, so a tray icon that appears meanwhile is noted late by that
                // much.
                if (!readyAt) {
                    QLocalSocket probe;
                    probe.connectToServer(session::runtimeSocket());
                    if (probe.waitForConnected(50)) {
                        readyAt = millis(Clock::now() - started);
                    }
                }
                if (!trayAt && tray::icon(kvip.pid())) {
                    trayAt = millis(Clock::now() - started);
                }
                return readyAt && trayAt;
            },
            15000);
        // A milestone not reached within 15 s adds no value, which shows as a smaller n in the
        // summary.
        if (readyAt) {
            ready.push_back(*readyAt);
        }
        if (trayAt) {
            tray.push_back(*trayAt);
        }
    }
    report("start -> monitoring on (single-instance socket up)", summary(ready, "ms"));
    report("start -> tray icon embedded (XEmbed)", summary(tray, "ms"));
}

// Small circles: plenty of motion, no qualified stroke.
std::vector<Step> circles(double seconds, double rate) {
    std::vector<Step> steps;
    double x = 0, y = 0;
    int sentX = 0, sentY = 0;
    // For 5 seconds at 1000 Hz this gives 5000 samples and five turns.
    const int samples = int(seconds * rate);
    for (int i = 1; i <= samples; ++i) {
        const double angle = 2 * std::numbers::pi * i / rate; // one turn a second
        x = 200 * std::cos(angle) - 200;
        y = 200 * std::sin(angle);
        // The difference is taken from what has been sent, not from the previous exact point, so
        // rounding errors do not add up. At 1000 Hz y is 1.26 and then 2.51: the first step moves
        // 1, the second 2, and the total is 3.
        const int dx = int(std::lround(x)) - sentX, dy = int(std::lround(y)) - sentY;
        // A sample that rounds to no movement is dropped, so the result can be shorter than the
        // sample count. Callers divide by its size for that reason.
        if (dx != 0 || dy != 0) {
            steps.push_back({i / rate, dx, dy});
            sentX += dx;
            sentY += dy;
        }
    }
    return steps;
}

// One process goes through all the phases, and their order matters: idle memory is read before
// motion and the settings window can add to it.
void idleAndLoad() {
    KvipAI kvip;
    if (!kvip.waitUntilReady()) {
        report("kvip-ai", QStringLiteral("did not start"));
        return;
    }
    // A condition that never holds turns waitUntil into a plain pause of the given length.
    waitUntil([] { return false; }, 3000);
    report("RSS at idle after start",
           QStringLiteral("%1 MB").arg(processStats(kvip.pid())->residentMB, 0, 'f', 1));

    // Past the start-up's one-off timers (the tray host's grace period) before the still test.
    waitUntil([] { return false; }, 9000);
    // The counters run from the start of the process, so the figures are differences between two
    // readings.
    const auto stillBefore = processStats(kvip.pid());
    waitUntil([] { return false; }, 10000);
    const auto stillAfter = processStats(kvip.pid());
    report("pointer still 10 s: CPU",
           QStringLiteral("%1 ms").arg((stillAfter->cpuSeconds - stillBefore->cpuSeconds) * 1000, 0,
                                       'f', 0));
    report("pointer still 10 s: wake-ups (context switches)",
           QString::number(stillAfter->contextSwitches - stillBefore->contextSwitches));

    // The bare receive loop, when given, listens to the same events.
    QProcess bare;
    const QString bareProgram = qEnvironmentVariable("KVIP_BARE_MONITOR");
    if (!bareProgram.isEmpty()) {
        // Without this QProcess would collect whatever the program prints in this process's
        // memory.
        bare.setStandardOutputFile(QProcess::nullDevice());
        bare.start(bareProgram,
                   QProcess::splitCommand(qEnvironmentVariable("KVIP_BARE_MONITOR_ARGS")));
        bare.waitForStarted();
        waitUntil([] { return false; }, 1000);
    }
    const std::vector<Step> motion = circles(5, 1000);
    const auto kvipBefore = processStats(kvip.pid());
    const auto bareBefore = bareProgram.isEmpty() ? std::nullopt : processStats(bare.processId());
    desktop::warpPointer(originX, originY);
    input::play(motion);
    // Gives the receivers time to work through the last events before their CPU time is read.
    waitUntil([] { return false; }, 300);
    const auto kvipAfter = processStats(kvip.pid());
    // Microseconds per event: 0.05 s over 5000 events is 10 us. CPU time comes in clock ticks, so
    // at 100 ticks a second one tick shifts the result by about 2 us.
    const double perEvent =
        (kvipAfter->cpuSeconds - kvipBefore->cpuSeconds) * 1e6 / double(motion.size());
    report("CPU per motion event at 1 kHz (kvip-ai)",
           QStringLiteral("%1 us (%2 events)").arg(perEvent, 0, 'f', 1).arg(motion.size()));
    if (bareBefore) {
        const auto bareAfter = processStats(bare.processId());
        const double barePerEvent =
            (bareAfter->cpuSeconds - bareBefore->cpuSeconds) * 1e6 / double(motion.size());
        report("CPU per motion event at 1 kHz (bare receive loop)",
               QStringLiteral("%1 us, ratio %2")
                   .arg(barePerEvent, 0, 'f', 1)
                   .arg(perEvent / barePerEvent, 0, 'f', 2));
        bare.kill();
        bare.waitForFinished();
    }

    KvipAI second; // hands over: the first copy shows its settings window
    second.waitForExit();
    // The window must exist before it can be closed; the pauses around the close let it finish
    // opening and then let its memory be released before the reading.
    waitUntil([&] { return settingsWindow::find(kvip.pid()).has_value(); });
    waitUntil([] { return false; }, 1000);
    settingsWindow::close(kvip.pid());
    waitUntil([] { return false; }, 2000);
    report("RSS after opening and closing the settings window",
           QStringLiteral("%1 MB").arg(processStats(kvip.pid())->residentMB, 0, 'f', 1));
}

void latency(std::mt19937& random) {
    const TestApp app = session::installTestApp(QStringLiteral("kvip-bench-target"));
    const TestApp other = session::installTestApp(QStringLiteral("kvip-bench-other"));
    session::writeSettings(Settings::withActions({{"none", {}, app.id.toStdString()}}));
    KvipAI kvip;
    if (!kvip.waitUntilReady()) {
        return;
    }
    ActiveWindowSpy spy;
    // Stays running through all the rounds, as the window that takes the focus away from the
    // target.
    const auto otherProcess = session::startTestApp(other);
    std::vector<double> spawned, spawnedActive, running;
    for (int i = 0; i < runs; ++i) {
        // Not running: the shake launches it.
        QFile::remove(app.pidFile);
        // The spawned process, seen as soon as it exists: its command line names the PID file.
        std::optional<Clock::time_point> processSeen;
        // The completing step is usually not the last one, so the process can appear while the
        // gesture still plays. The callback looks for it from the start.
        const auto shake = playShake(random, [&] {
            if (!processSeen && processWithArgument(app.pidFile)) {
                processSeen = Clock::now();
            }
        });
        waitUntil(
            [&] {
                // Continues the search if the process was not seen during the gesture; the
                // assignment inside the condition stores the time of the first sighting.
                return processSeen ||
                       (processSeen = processWithArgument(app.pidFile) ? std::optional(Clock::now())
                                                                       : std::nullopt);
            },
            5000);
        waitUntil([&] { return !app.pids().isEmpty(); }, 10000);
        // The app never came up, so the round is dropped from all three figures.
        if (app.pids().isEmpty()) {
            continue;
        }
        const qint64 pid = app.pids().front().toLongLong();
        if (processSeen) {
            spawned.push_back(millis(*processSeen - shake->completed));
        }
        // Polling here does not lengthen the figure, because activated returns the time the change
        // arrived.
        waitUntil([&] { return spy.activated(pid, shake->completed).has_value(); }, 5000);
        if (const auto at = spy.activated(pid, shake->completed)) {
            spawnedActive.push_back(millis(*at - shake->completed));
        }

        // Running: another window in front, then the shake brings it back.
        for (int j = 0; j < 2; ++j) {
            // The target must lose the focus first: if it were already active, the shake would
            // cause no change to measure.
            desktop::activate(desktop::visibleWindowsOf(otherProcess->processId()).at(0).id);
            waitUntil([] { return false; }, 1100); // past the cooldown
            const auto again = playShake(random);
            waitUntil([&] { return spy.activated(pid, again->completed).has_value(); }, 5000);
            if (const auto at = spy.activated(pid, again->completed)) {
                running.push_back(millis(*at - again->completed));
            }
        }
        // The next round needs the target stopped. processStats returns nothing once its /proc
        // entry is gone, and the pause then outlasts the cooldown of the last shake.
        runCommand(QStringLiteral("kill"), {QString::number(pid)});
        waitUntil([&] { return !processStats(pid); }, 5000);
        waitUntil([] { return false; }, 1100);
    }
    // Two switches a round give this figure up to 10 values, against 5 for the launches.
    report("completing XTEST event -> running app's window active", summary(running, "ms"));
    report("completing XTEST event -> spawned process exists", summary(spawned, "ms"));
    report("completing XTEST event -> spawned app's window active", summary(spawnedActive, "ms"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Turns pointer acceleration off, so that a relative step moves the pointer by exactly its dx
    // and dy, as completingStep assumes.
    runCommand(QStringLiteral("xset"),
               {QStringLiteral("m"), QStringLiteral("1/1"), QStringLiteral("0")});
    // A fixed seed makes the sequence of gestures repeatable between runs.
    std::mt19937 random(20240601);
    session::writeSettings({});
    startUp();
    idleAndLoad();
    latency(random);
    return 0;
}
