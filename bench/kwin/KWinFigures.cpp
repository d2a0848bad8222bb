// kvip-kwin-figures: what the KDE Plasma backend costs KWin and how fast it answers, run inside
// the KWin fixture (bench/kwin/run-kwin-bench.sh), with the fixture's grant of fake input.
//
//   kvip-kwin-figures [--rounds N] [--runs N] [--still SECONDS]
// Each round measures KWin with the real kvip-ai ($KVIP_AI) sampling the pointer (detection on,
// no action, no glow: the cost of sampling alone), then without it (its script unloaded as it
// quits); then a start with one action gives the latency runs. Prints one line per measurement:
// - motion: KWin's CPU per injected motion event (every thread, /proc/<pid>/stat) at 125 Hz and
//   1 kHz, and the script's sample calls and samples, counted by a bus monitor;
// - latency: completing injected event -> the running app's window active, as KWin notes it;
// - still: wake-ups (context switches of every thread, /proc/<pid>/task/*/status) and CPU of
//   KWin and of the program while the pointer is still, and the script's calls meanwhile.

#include "ActivationRecorder.hpp"
#include "BusMonitor.hpp"
#include "FakeInput.hpp"
#include "FigureReport.hpp"
#include "KWinWindows.hpp"
#include "ProcessStats.hpp"
#include "ScriptWire.hpp"
#include "Session.hpp"
#include "kvip/kwin/ScriptInterface.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <gio/gio.h>
#include <memory>
#include <random>
#include <string>

namespace {

using kvip::bench::ActivationRecorder;
using kvip::bench::BusMonitor;
using kvip::e2e::KvipAI;
using kvip::testing::FakeInput;

constexpr int centreX = 640, centreY = 400;
const std::string runningApp = "dk.kvip.test.Alpha", otherApp = "dk.kvip.test.Gamma";

// Serves the event loop meanwhile: the program's log must not fill its pipe.
void pause(int ms) {
    kvip::testing::waitUntil([] { return false; }, ms);
}

std::int64_t nowNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The samples of one of the script's sample calls, decoded as the program decodes them.
long samplesInCall(GDBusMessage* message) {
    GVariant* body = g_dbus_message_get_body(message);
    if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(s)")))
        return -1;
    const char* text = nullptr;
    g_variant_get(body, "(&s)", &text);
    const auto samples = kvip::kwin::samplesOfWire(QString::fromUtf8(text));
    return samples ? long(samples->size()) : -1;
}

long anyCall(GDBusMessage*) {
    return 0;
}

std::string callsTo(const char* member = nullptr) {
    std::string rule =
        std::string("type='method_call',interface='") + kvip::kwin::scriptInterface + "'";
    return member ? rule + ",member='" + member + "'" : rule;
}

qint64 kwinPid() {
    const auto pid = QDBusConnection::sessionBus().interface()->servicePid(
        QString::fromLatin1(kvip::kwin::kwinBusName));
    return pid.isValid() ? qint64(pid.value()) : 0;
}

// Samples flow once the program has asked the script for them: nudges the pointer until the
// first sample call is seen, for at most 60 s.
bool samplesFlow(FakeInput& input, BusMonitor& samples) {
    return kvip::testing::waitUntil(
        [&, step = 0]() mutable {
            input.moveTo(centreX + step++ % 2 * 8, centreY);
            pause(50);
            return samples.messageCount() > 0;
        },
        60000);
}

struct Motion {
    double cpuPerEventUs = 0;
    long events = 0, calls = 0, samples = 0;
};

Motion measure(FakeInput& input, BusMonitor& samples, qint64 kwin, double rate, double seconds,
               std::mt19937& random) {
    input.moveTo(centreX, centreY);
    input.sync();
    // Quiet before and after, so that no batch straddles either end.
    pause(300);
    samples.clear();
    const auto before = kvip::e2e::processStats(kwin);
    Motion motion;
    while (motion.events < long(rate * seconds)) {
        const auto steps = kvip::e2e::wave(kvip::e2e::humanShake(rate), random);
        input.play(steps);
        // Back to the middle, so that no stroke is clamped at an edge.
        input.moveTo(centreX, centreY);
        motion.events += long(steps.size()) + 1;
        QCoreApplication::processEvents();
    }
    input.sync();
    // Whatever KWin still has queued is part of the cost.
    pause(300);
    const auto after = kvip::e2e::processStats(kwin);
    motion.cpuPerEventUs = (after->cpuSeconds - before->cpuSeconds) * 1e6 / double(motion.events);
    motion.calls = samples.messageCount();
    motion.samples = samples.samples();
    return motion;
}

// Completing injected event -> the running app's window active, with another app in front
// before each shake.
std::vector<double> latencies(FakeInput& input, ActivationRecorder& recorder, int runs,
                              std::mt19937& random) {
    kvip::testing::KWinScripting kwin;
    QProcess::startDetached(QStringLiteral("foot"),
                            {QStringLiteral("--app-id"), QString::fromStdString(otherApp)});
    kvip::testing::waitUntil([&] { return kvip::testing::onWindowOf(kwin, otherApp, "0"); }, 60000);
    // The first shake launches the app; every later one finds it running.
    for (int wave = 0; wave < 3 && !recorder.activatedAt(runningApp, 0); ++wave) {
        input.moveTo(centreX, centreY);
        input.play(kvip::e2e::wave(kvip::e2e::humanShake(125), random));
        kvip::testing::waitUntil([&] { return recorder.activatedAt(runningApp, 0).has_value(); },
                                 20000);
    }
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        if (!kvip::testing::onWindowOf(kwin, otherApp, "workspace.activeWindow = w") ||
            !kvip::testing::waitUntil([&] { return recorder.last() == otherApp; }, 10000))
            continue;
        pause(1100); // past the cooldown
        input.moveTo(centreX, centreY);
        const auto steps = kvip::e2e::wave(kvip::e2e::humanShake(125), random);
        const auto completing = kvip::e2e::completingStep(steps, centreX);
        const std::int64_t epochOffsetNs = nowNs(CLOCK_REALTIME) - nowNs(CLOCK_MONOTONIC);
        const std::vector<std::int64_t> sent = input.play(steps);
        if (!completing)
            continue;
        const double completedMs = double(sent.at(*completing) + epochOffsetNs) / 1e6;
        std::optional<std::int64_t> at;
        kvip::testing::waitUntil(
            [&] {
                return (at = recorder.activatedAt(runningApp, std::int64_t(completedMs)))
                    .has_value();
            },
            10000);
        if (at)
            ms.push_back(double(*at) - completedMs);
    }
    for (const std::string& app : {runningApp, otherApp}) {
        const auto pids =
            kwin.evaluate("workspace.windowList().filter(w => w.desktopFileName === " +
                          nlohmann::json(app).dump() + ").map(w => w.pid)");
        for (const auto& pid : pids && pids->is_array() ? *pids : nlohmann::json::array())
            ::kill(pid.get<int>(), SIGTERM);
    }
    return ms;
}

// The pointer still for `seconds`: KWin's and, when it runs, the program's wake-ups and CPU, and
// the script's calls meanwhile.
void still(FakeInput& input, qint64 kwin, KvipAI* kvip, BusMonitor& calls, BusMonitor& polls,
           int seconds) {
    input.sync();
    pause(2000);
    calls.clear();
    polls.clear();
    const auto kwinBefore = kvip::e2e::processStats(kwin);
    const auto programBefore = kvip ? kvip::e2e::processStats(kvip->pid()) : std::nullopt;
    pause(seconds * 1000);
    const auto kwinAfter = kvip::e2e::processStats(kwin);
    const auto programAfter = kvip ? kvip::e2e::processStats(kvip->pid()) : std::nullopt;
    std::printf("still mode=%s seconds=%d kwin_wakeups=%lld kwin_cpu_ms=%.0f",
                kvip ? "program" : "no-script", seconds,
                kvip::e2e::wakeupsBetween(*kwinBefore, *kwinAfter),
                (kwinAfter->cpuSeconds - kwinBefore->cpuSeconds) * 1000);
    if (programBefore && programAfter)
        std::printf(" program_wakeups=%lld program_cpu_ms=%.0f calls=%ld polls=%ld",
                    kvip::e2e::wakeupsBetween(*programBefore, *programAfter),
                    (programAfter->cpuSeconds - programBefore->cpuSeconds) * 1000,
                    calls.messageCount(), polls.messageCount());
    std::printf("\n");
    std::fflush(stdout);
}

// kvip-ai started on these settings, once it gets samples; nullptr when it does not.
std::unique_ptr<KvipAI> startSampling(const kvip::e2e::Settings& settings, FakeInput& input,
                                      BusMonitor& samples) {
    kvip::e2e::session::writeSettings(settings);
    samples.clear();
    auto kvip = std::make_unique<KvipAI>();
    if (!kvip->waitUntilReady() || !samplesFlow(input, samples)) {
        std::fprintf(stderr, "kvip-kwin-figures: kvip-ai did not ask for samples\n");
        return nullptr;
    }
    return kvip;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const char* name, int fallback) {
        const auto at = args.indexOf(QLatin1String(name));
        return at > 0 ? args.value(at + 1).toInt() : fallback;
    };
    const int rounds = option("--rounds", 3), runs = option("--runs", 15),
              stillSeconds = option("--still", 60);
    std::string error;
    auto input = FakeInput::open(&error);
    const qint64 kwin = kwinPid();
    if (!input || kwin == 0) {
        std::fprintf(stderr, "kvip-kwin-figures: %s\n",
                     input ? "KWin's process is not known" : error.c_str());
        return 1;
    }
    BusMonitor samples(callsTo("PointerSamples").c_str(), &samplesInCall);
    BusMonitor calls(callsTo().c_str(), &anyCall);
    BusMonitor polls(callsTo("Poll").c_str(), &anyCall);
    ActivationRecorder recorder;
    if (!samples.ok() || !calls.ok() || !polls.ok() || !recorder.recording()) {
        std::fprintf(stderr, "kvip-kwin-figures: no bus monitor or no activation recorder\n");
        return 1;
    }
    std::mt19937 random(20261218);
    // Sampling alone: detection on, no action, no glow.
    kvip::e2e::Settings sampling;
    sampling.glowEnabled = false;
    // With and without the script by turns, so that the machine's load weighs on both alike.
    for (int round = 0; round < rounds; ++round) {
        for (const bool withScript : {true, false}) {
            auto kvip = withScript ? startSampling(sampling, *input, samples) : nullptr;
            if (withScript && !kvip)
                return 1;
            // KWin settles after the program came or went (its script loaded or unloaded).
            pause(2000);
            measure(*input, samples, kwin, 125, 1, random);
            for (const double rate : {125.0, 1000.0}) {
                const Motion m = measure(*input, samples, kwin, rate, rate > 500 ? 5 : 16, random);
                std::printf("motion mode=%s rate=%.0f events=%ld kwin_cpu_us_per_event=%.1f "
                            "calls=%ld samples=%ld\n",
                            withScript ? "program" : "no-script", rate, m.events, m.cpuPerEventUs,
                            m.calls, m.samples);
                std::fflush(stdout);
            }
        }
    }
    still(*input, kwin, nullptr, calls, polls, stillSeconds);
    auto kvip = startSampling(kvip::e2e::Settings::withActions(
                                  {kvip::e2e::StoredAction{"none", std::nullopt, runningApp}}),
                              *input, samples);
    if (!kvip)
        return 1;
    for (const double ms : latencies(*input, recorder, runs, random))
        std::printf("latency ms=%.1f\n", ms);
    std::fflush(stdout);
    still(*input, kwin, kvip.get(), calls, polls, stillSeconds);
    return 0;
}
