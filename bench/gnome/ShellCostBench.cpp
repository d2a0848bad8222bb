// kvip-gnome-shell-bench: what motion costs GNOME Shell, run inside the GNOME fixture (with its
// unsafe mode, for the frame counter). With --listen it asks the extension for samples as the
// program does; with --program the real kvip-ai ($KVIP_AI, with detection on) is the listener,
// and with --no-glow as well the program's glow is switched off in its settings, which tells
// the glow's drawing apart from the rest; without either, it only injects. A bus monitor counts
// the sample signals, whoever gets them.
//
//   kvip-gnome-shell-bench [--listen | --program [--no-glow]] [--rounds N]
// Prints one line per measurement: rate, events, the shell's CPU per event (all its threads,
// from /proc/<pid>/stat), frames drawn, signals and samples received; then the still pointer's
// 10 s: the shell's context switches, and signals received.

#include "BusMonitor.hpp"
#include "ProcessStats.hpp"
#include "RemoteDesktopDriver.hpp"
#include "Session.hpp"
#include "ShellBus.hpp"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gio/gio.h>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

using kvip::bench::BusMonitor;
using kvip::gnome::testing::ShellBus;
using kvip::testing::RemoteDesktopDriver;

// Frames the stage has drawn, counted inside the shell.
long frames(ShellBus& bus) {
    const auto value = bus.eval("global._kvipBenchFrames || 0");
    return value ? std::stol(*value) : -1;
}

// The samples of one of the extension's sample signals.
long samplesInSignal(GDBusMessage* message) {
    GVariant* body = g_dbus_message_get_body(message);
    if (g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL ||
        std::strcmp(g_dbus_message_get_member(message), "PointerSamples") != 0 || !body ||
        !g_variant_is_of_type(body, G_VARIANT_TYPE("(a(dddu))")))
        return -1;
    GVariant* samples = g_variant_get_child_value(body, 0);
    const long count = long(g_variant_n_children(samples));
    g_variant_unref(samples);
    return count;
}

struct Result {
    double cpuPerEventUs = 0;
    long events = 0, frames = 0, signalCount = 0, samples = 0;
};

// The listener's samples flow once the extension has let it in: nudges the pointer until the
// first signal is seen, for at most 60 s.
bool samplesFlow(RemoteDesktopDriver& input, BusMonitor& monitor) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int step = 0; monitor.messageCount() == 0; ++step) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        input.moveTo(640 + step % 2 * 8, 400);
        input.sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

Result measure(RemoteDesktopDriver& input, ShellBus& bus, BusMonitor& monitor, qint64 shellPid,
               double rate, double seconds, std::mt19937& random) {
    input.moveTo(640, 400);
    input.sync();
    // Quiet before and after, so that no frame or signal straddles either end.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    bus.drain();
    monitor.clear();
    const long framesBefore = frames(bus);
    const auto before = kvip::e2e::processStats(shellPid);
    long events = 0;
    while (events < long(rate * seconds)) {
        const auto steps = kvip::e2e::wave(kvip::e2e::humanShake(rate), random);
        input.play(steps);
        events += long(steps.size());
        bus.drain();
        // Back to the middle, so that no stroke is clamped at an edge.
        input.moveTo(640, 400);
        events += 2;
    }
    input.sync();
    // Whatever the shell still has queued is part of the cost.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    bus.drain();
    const auto after = kvip::e2e::processStats(shellPid);
    Result result;
    result.events = events;
    result.cpuPerEventUs = (after->cpuSeconds - before->cpuSeconds) * 1e6 / double(events);
    result.frames = frames(bus) - framesBefore;
    result.signalCount = monitor.messageCount();
    result.samples = monitor.samples();
    bus.clearSignals();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool listen = args.contains(QStringLiteral("--listen"));
    const bool program = args.contains(QStringLiteral("--program"));
    const bool glow = !args.contains(QStringLiteral("--no-glow"));
    const int roundsAt = int(args.indexOf(QStringLiteral("--rounds")));
    const int rounds = roundsAt > 0 ? args.value(roundsAt + 1).toInt() : 3;
    const char* pidText = std::getenv("KVIP_GNOME_SHELL_PID");
    if (!pidText) {
        std::fprintf(stderr, "kvip-gnome-shell-bench: run it in the GNOME fixture\n");
        return 2;
    }
    const qint64 shellPid = std::atoll(pidText);
    std::string error;
    auto input = RemoteDesktopDriver::open(&error);
    if (!input) {
        std::fprintf(stderr, "kvip-gnome-shell-bench: %s\n", error.c_str());
        return 1;
    }
    ShellBus bus;
    if (!bus.eval("global._kvipBenchFrames = 0; global.stage.connect('after-paint', () => "
                  "global._kvipBenchFrames++); true")) {
        std::fprintf(stderr, "kvip-gnome-shell-bench: the fixture's unsafe mode is needed\n");
        return 1;
    }
    BusMonitor monitor("type='signal',interface='dk.kvip.KvipAI.Shell1',member='PointerSamples'",
                       &samplesInSignal);
    if (!monitor.ok())
        return 1;
    if (listen) {
        if (!bus.call("Subscribe").ok() || !bus.call("StartPointerSamples").ok()) {
            std::fprintf(stderr, "kvip-gnome-shell-bench: the extension refused the samples\n");
            return 1;
        }
    }
    std::unique_ptr<kvip::e2e::KvipAI> kvip;
    if (program) {
        kvip::e2e::Settings settings;
        if (!glow)
            settings.glowEnabled = false;
        kvip::e2e::session::writeSettings(settings);
        kvip = std::make_unique<kvip::e2e::KvipAI>();
        if (!kvip->waitUntilReady() || !samplesFlow(*input, monitor)) {
            std::fprintf(stderr, "kvip-gnome-shell-bench: kvip-ai did not ask for samples\n");
            return 1;
        }
    }
    std::mt19937 random(20261218);
    const char* mode = program  ? (glow ? "program" : "program-no-glow")
                       : listen ? "listening"
                                : "no-extension";
    // A first wave warms the shell's caches; it is not counted.
    measure(*input, bus, monitor, shellPid, 125, 1, random);
    for (int round = 0; round < rounds; ++round) {
        for (const double rate : {125.0, 1000.0}) {
            const Result r =
                measure(*input, bus, monitor, shellPid, rate, rate > 500 ? 5 : 16, random);
            std::printf(
                "motion mode=%s rate=%.0f events=%ld cpu_us_per_event=%.1f frames=%ld signals=%ld "
                "samples=%ld\n",
                mode, rate, r.events, r.cpuPerEventUs, r.frames, r.signalCount, r.samples);
            std::fflush(stdout);
        }
    }
    // The pointer still for 10 s.
    input->sync();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    bus.drain();
    monitor.clear();
    const auto before = kvip::e2e::processStats(shellPid);
    const long framesBefore = frames(bus);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    bus.drain();
    const auto after = kvip::e2e::processStats(shellPid);
    std::printf("still mode=%s seconds=10 shell_context_switches=%lld shell_cpu_ms=%.0f frames=%ld "
                "signals=%ld\n",
                mode, after->contextSwitches - before->contextSwitches,
                (after->cpuSeconds - before->cpuSeconds) * 1000, frames(bus) - framesBefore,
                monitor.messageCount());
    return 0;
}
