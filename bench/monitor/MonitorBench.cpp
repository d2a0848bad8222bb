// kvip-monitor-bench [EVENTS_AT_125HZ EVENTS_AT_1KHZ STILL_SECONDS ROUNDS]
// kvip-monitor-bench --listen      (the bare loop only, until killed)
//
// Runs inside a desktop session (run-monitor-bench.sh). A second thread sends a shake of
// relative XTEST moves on absolute deadlines; the main thread receives them in its Qt event
// loop, in three ways:
//   bare     the least a client can do: raw motion read and freed
//   query    bare plus a pointer query per event (the simple way to learn each position)
//   monitor  XInputPointerMonitors with one global monitor (position followed from deltas)
// and reports the main thread's CPU per event, its wake-ups per event, and the latency from
// sending a move to its callback. Then, the pointer still, the monitor's wake-ups and CPU.

#include "MainThreadStats.hpp"
#include "kvip/linux/XConnection.hpp"
#include "kvip/linux/XInputPointerMonitors.hpp"
#include "kvip/testing/RawMotionListener.hpp"
#include "kvip/testing/XTestDriver.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kvip::bench::mainThreadStats;
using kvip::testing::XTestDriver;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Figures {
    std::string mode;
    int hz = 0;
    std::size_t sent = 0;
    std::size_t received = 0;
    double cpuUsPerEvent = 0;
    double wakeUpsPerEvent = 0;
    double latencyMedianMs = 0;
    double latencyP99Ms = 0;
};

// A shake: `count` moves of ±5 px, turning every 40, `1/hz` apart.
std::vector<XTestDriver::Step> shake(int hz, int count) {
    std::vector<XTestDriver::Step> steps;
    const std::chrono::nanoseconds interval(1'000'000'000 / hz);
    for (int i = 0; i < count; ++i)
        steps.push_back({(i / 40) % 2 ? -5 : 5, 0, i ? interval : 0ns});
    return steps;
}

// Installs a receiver that calls `onEvent` once per motion event; returns its removal.
using Receiver = std::function<std::function<void()>(std::function<void()> onEvent)>;

// Receives with `install` while a second thread sends the shake.
Figures measure(const std::string& mode, int hz, int count, const Receiver& install) {
    auto driver = XTestDriver::open();
    const auto size = driver->screenSize();
    driver->moveTo(size.x / 2, size.y / 2);
    driver->sync();
    std::this_thread::sleep_for(300ms);

    std::vector<std::int64_t> received;
    received.reserve(static_cast<std::size_t>(count));
    QEventLoop loop;
    kvip::bench::ThreadStats start, end;
    bool ended = false;
    const auto finish = [&] {
        if (ended)
            return;
        ended = true;
        end = mainThreadStats();
        loop.quit();
    };
    const auto uninstall = install([&] {
        received.push_back(nowNs());
        if (received.size() == static_cast<std::size_t>(count))
            finish();
    });
    QCoreApplication::processEvents();

    std::vector<std::int64_t> sent;
    start = mainThreadStats();
    std::thread sender([&] {
        sent = driver->gesture(shake(hz, count));
        std::this_thread::sleep_for(1s); // then give up on lost events
        QMetaObject::invokeMethod(&loop, finish, Qt::QueuedConnection);
    });
    loop.exec();
    sender.join();
    uninstall();

    Figures figures{mode, hz, sent.size(), received.size()};
    const double events = static_cast<double>(std::max<std::size_t>(received.size(), 1));
    figures.cpuUsPerEvent = static_cast<double>(end.cpuNs - start.cpuNs) / 1000.0 / events;
    figures.wakeUpsPerEvent = static_cast<double>(end.wakeUps - start.wakeUps) / events;
    std::vector<double> latencies;
    for (std::size_t i = 0; i < std::min(sent.size(), received.size()); ++i)
        latencies.push_back(static_cast<double>(received[i] - sent[i]) / 1e6);
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        figures.latencyMedianMs = latencies[latencies.size() / 2];
        figures.latencyP99Ms = latencies[latencies.size() * 99 / 100];
    }
    return figures;
}

Receiver bareReceiver(bool queryEachEvent) {
    return [queryEachEvent](std::function<void()> onEvent) -> std::function<void()> {
        std::shared_ptr<kvip::testing::RawMotionListener> listener =
            kvip::testing::RawMotionListener::open(queryEachEvent);
        auto notifier =
            std::make_shared<QSocketNotifier>(listener->socket(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [listener, onEvent] {
            for (int n = listener->drain(); n > 0; --n)
                onEvent();
        });
        return [listener, notifier]() mutable {
            notifier.reset();
            listener.reset();
        };
    };
}

std::function<void()> installMonitor(std::function<void()> onEvent) {
    std::shared_ptr<kvip::x11::XConnection> connection = kvip::x11::XConnection::open();
    auto monitors = std::make_shared<kvip::x11::XInputPointerMonitors>(*connection, 1.0);
    monitors->addGlobalMonitor(kvip::eventMaskBit(kvip::PointerEventType::mouseMoved),
                               [onEvent](const kvip::PointerEvent&) { onEvent(); });
    return [connection, monitors]() mutable {
        monitors.reset();
        connection.reset();
    };
}

void measureStill(int seconds) {
    auto connection = kvip::x11::XConnection::open();
    kvip::x11::XInputPointerMonitors monitors(*connection, 1.0);
    int events = 0;
    monitors.addGlobalMonitor(kvip::shakeEventMask, [&](const kvip::PointerEvent&) { ++events; });
    QCoreApplication::processEvents();
    QEventLoop loop;
    kvip::bench::ThreadStats start, end;
    std::thread watcher([&] {
        start = mainThreadStats();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        end = mainThreadStats();
        QMetaObject::invokeMethod(&loop, [&] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    watcher.join();
    std::printf("\nstill for %d s with the monitor on: %lld wake-ups, %.3f ms CPU, %d events\n",
                seconds, static_cast<long long>(end.wakeUps - start.wakeUps),
                static_cast<double>(end.cpuNs - start.cpuNs) / 1e6, events);
}

} // namespace

// The run of median CPU per event among several.
Figures median(std::vector<Figures> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Figures& a, const Figures& b) { return a.cpuUsPerEvent < b.cpuUsPerEvent; });
    return runs[runs.size() / 2];
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // `--listen`: only the bare receive loop, until killed, for a side-by-side measurement
    // against another process on the same server.
    if (argc == 2 && std::string(argv[1]) == "--listen") {
        const auto uninstall = bareReceiver(false)([] {});
        return QCoreApplication::exec();
    }
    const int at125 = argc > 1 ? std::stoi(argv[1]) : 1000;
    const int at1000 = argc > 2 ? std::stoi(argv[2]) : 3000;
    const int stillSeconds = argc > 3 ? std::stoi(argv[3]) : 10;
    const int rounds = argc > 4 ? std::stoi(argv[4]) : 3;
    if (!XTestDriver::open() || !kvip::x11::XConnection::open()) {
        std::fprintf(stderr, "kvip-monitor-bench: no X server with XTEST\n");
        return 1;
    }
    const std::vector<std::pair<std::string, Receiver>> modes = {
        {"bare", bareReceiver(false)}, {"query", bareReceiver(true)}, {"monitor", installMonitor}};
    std::printf("median of %d rounds (modes interleaved)\n", rounds);
    std::printf("%-8s %5s %6s %8s %10s %9s %11s %8s\n", "mode", "Hz", "sent", "received",
                "CPU us/ev", "wakes/ev", "latency ms", "p99 ms");
    for (const auto& [hz, count] : {std::pair{125, at125}, std::pair{1000, at1000}}) {
        std::vector<std::vector<Figures>> runs(modes.size());
        for (int round = 0; round < rounds; ++round)
            for (std::size_t m = 0; m < modes.size(); ++m) {
                const auto& [name, receiver] =
                    modes[(m + static_cast<std::size_t>(round)) % modes.size()];
                runs[(m + static_cast<std::size_t>(round)) % modes.size()].push_back(
                    measure(name, hz, count, receiver));
            }
        std::vector<Figures> medians;
        for (const auto& modeRuns : runs)
            medians.push_back(median(modeRuns));
        for (const Figures& f : medians)
            std::printf("%-8s %5d %6zu %8zu %10.2f %9.2f %11.3f %8.3f\n", f.mode.c_str(), f.hz,
                        f.sent, f.received, f.cpuUsPerEvent, f.wakeUpsPerEvent, f.latencyMedianMs,
                        f.latencyP99Ms);
        std::printf("  CPU against bare: monitor %.2fx, query %.2fx\n",
                    medians[2].cpuUsPerEvent / medians[0].cpuUsPerEvent,
                    medians[1].cpuUsPerEvent / medians[0].cpuUsPerEvent);
    }
    measureStill(stillSeconds);
    return 0;
}
