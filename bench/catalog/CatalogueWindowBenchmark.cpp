// The catalogue changing under the open settings window: N desktop entries (500, 2,000 or
// 5,000, the first argument), the window open on each tab in turn, then one entry added, one
// removed, and a burst of 1,000 changes (500 entries written, then the same 500 removed, each
// change less than 200 ms after the one before). For each step: how long until the catalogue
// lists the change, the longest the main thread went without serving its event loop, and how
// many catalogue updates reached the window; after the burst, the heap in use (mallinfo2)
// against its level before it.
//
// Run inside the desktop fixture:
//   tests/fixture/desktop-session.sh -- <build>/bench/catalog/kvip-bench-catalogue-window 5000

#include "GeneratedEntries.hpp"
#include "LoopMeasures.hpp"
#include "OpenSettingsWindow.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int burstEntries = 500;
constexpr int burstChangesPerTick = 10;
constexpr int burstTickMs = 100; // 10 changes every 100 ms: each well under 200 ms apart
constexpr int waitLimitMs = 60000;

QString applications;

QString pathOf(const QString& id) {
    return applications + QLatin1Char('/') + id + QStringLiteral(".desktop");
}

void writeEntry(const QString& id, const QString& name) {
    kvip::bench::writeEntry(applications, id, name);
}

using kvip::bench::entryID;

// The longest gap between two turns of the main thread's event loop, seen by a 2 ms timer.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        timer_.start(2);
        clock_.start();
    }
    void reset() {
        longest_ = 0;
        clock_.restart();
    }
    qint64 longestMs() const { return std::max(longest_, clock_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

qint64 serveUntil(const std::function<bool()>& done) {
    return kvip::bench::serveUntil(done, waitLimitMs);
}

using kvip::bench::heapInUseMB;
using kvip::bench::processCpuSeconds;
using kvip::bench::serveFor;

bool listed(const kvip::AppCatalog& catalog, const QString& id) {
    const std::string wanted = id.toStdString();
    const auto& apps = catalog.apps();
    return std::any_of(apps.begin(), apps.end(),
                       [&](const kvip::InstalledApp& app) { return app.appID == wanted; });
}

QString latency(qint64 ms) {
    return ms < 0 ? QStringLiteral("not shown in %1 s").arg(waitLimitMs / 1000)
                  : QStringLiteral("%1 ms").arg(ms);
}

} // namespace

int main(int argc, char** argv) {
    const int entryCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    QTemporaryDir root;
    applications = kvip::bench::entriesFolder(root);
    if (!root.isValid() || !QDir().mkpath(applications)) {
        std::fprintf(stderr, "cannot make the folders\n");
        return 1;
    }
    for (int i = 0; i < entryCount; ++i) {
        writeEntry(entryID(i), QStringLiteral("Entry %1").arg(i));
    }
    const kvip::bench::GeneratedDesktop desktop(root, argc, argv);
    auto* platform = desktop.platform();
    if (!platform) {
        return 1;
    }
    const kvip::Services services = platform->services();
    // A handful of actions and ignored applications, as a user keeps them.
    std::vector<kvip::ShakeAction> actions;
    std::vector<std::string> ignored;
    for (int i = 0; i < 5; ++i) {
        actions.push_back(kvip::ShakeAction{kvip::ShakeAction::allCases[std::size_t(i % 4)],
                                            std::nullopt, entryID(i * 7).toStdString()});
        ignored.push_back(entryID(i * 11 + 3).toStdString());
    }
    kvip::bench::OpenSettingsWindow window(services, actions, ignored);
    kvip::AppCatalog& catalog = window.catalog;
    kvip::SettingsController& settings = window.settings;
    int& updates = window.updates;

    StallMeter stalls;
    std::printf("entries: %d\n", entryCount);
    const char* const tabs[] = {"General", "Actions", "Ignore"};
    int serial = 0;
    for (int tab : {kvip::SettingsController::generalTab, kvip::SettingsController::actionsTab,
                    kvip::SettingsController::ignoredTab}) {
        settings.changeTab(tab);
        settings.show();
        serveUntil([&] { return !catalog.refreshing() && catalog.apps().size() >= 5; });
        serveFor(1500);

        const QString added = QStringLiteral("org.example.Added%1").arg(++serial);
        stalls.reset();
        updates = 0;
        writeEntry(added, QStringLiteral("Added %1").arg(serial));
        const qint64 addedAfter = serveUntil([&] { return listed(catalog, added); });
        serveFor(1000);
        std::printf("%-7s one added:   shown after %-18s longest stall %4lld ms, %d update(s)\n",
                    tabs[tab], latency(addedAfter).toUtf8().constData(),
                    static_cast<long long>(stalls.longestMs()), updates);

        stalls.reset();
        updates = 0;
        QFile::remove(pathOf(added));
        const qint64 removedAfter = serveUntil([&] { return !listed(catalog, added); });
        serveFor(1000);
        std::printf("%-7s one removed: shown after %-18s longest stall %4lld ms, %d update(s)\n",
                    tabs[tab], latency(removedAfter).toUtf8().constData(),
                    static_cast<long long>(stalls.longestMs()), updates);

        serveFor(1000);
        const double heapBefore = heapInUseMB();
        const double cpuBefore = processCpuSeconds();
        stalls.reset();
        updates = 0;
        int change = 0;
        QTimer churn;
        QObject::connect(&churn, &QTimer::timeout, [&] {
            for (int i = 0; i < burstChangesPerTick && change < 2 * burstEntries; ++i, ++change) {
                const QString id = QStringLiteral("org.example.Burst%1").arg(change % burstEntries);
                if (change < burstEntries) {
                    writeEntry(id, QStringLiteral("Burst %1").arg(change));
                } else {
                    QFile::remove(pathOf(id));
                }
            }
        });
        churn.start(burstTickMs);
        serveUntil([&] { return change >= 2 * burstEntries; });
        churn.stop();
        QElapsedTimer sinceBurst;
        sinceBurst.start();
        const qint64 settledAfter = serveUntil([&] {
            return catalog.apps().size() == std::size_t(entryCount) &&
                   !listed(catalog, QStringLiteral("org.example.Burst0"));
        });
        // Quiet: no more CPU spent once the last update is through (the stall meter's own
        // timer costs a little).
        double cpu = processCpuSeconds();
        qint64 busyFor = 0;
        for (int quiet = 0; quiet < 3 && sinceBurst.elapsed() < waitLimitMs;) {
            serveFor(500);
            const double now = processCpuSeconds();
            if (now - cpu < 0.1) {
                ++quiet;
            } else {
                quiet = 0;
                busyFor = sinceBurst.elapsed();
            }
            cpu = now;
        }
        const double heapAfter = heapInUseMB();
        std::printf("%-7s burst of %d: settled %s after, busy until %lld ms after, longest stall "
                    "%lld ms, %d update(s), CPU %.1f s, heap %.1f -> %.1f MB (%+.1f %%)\n",
                    tabs[tab], 2 * burstEntries, latency(settledAfter).toUtf8().constData(),
                    static_cast<long long>(busyFor), static_cast<long long>(stalls.longestMs()),
                    updates, processCpuSeconds() - cpuBefore, heapBefore, heapAfter,
                    (heapAfter / heapBefore - 1) * 100);

        // A burst that leaves the list changed: 500 new entries, each written twice.
        stalls.reset();
        updates = 0;
        change = 0;
        QObject::disconnect(&churn, nullptr, nullptr, nullptr);
        QObject::connect(&churn, &QTimer::timeout, [&] {
            for (int i = 0; i < burstChangesPerTick && change < 2 * burstEntries; ++i, ++change) {
                const int entry = change % burstEntries;
                writeEntry(QStringLiteral("org.example.Changed%1").arg(entry),
                           QStringLiteral("Changed %1 %2").arg(entry).arg(change / burstEntries));
            }
        });
        churn.start(burstTickMs);
        serveUntil([&] { return change >= 2 * burstEntries; });
        churn.stop();
        const qint64 changedAfter = serveUntil([&] {
            const auto found = catalog.app("org.example.Changed0");
            return catalog.listed("org.example.Changed0") && found && found->name == "Changed 0 1";
        });
        serveFor(2000);
        std::printf("%-7s burst of %d leaving %d new entries: shown %s after, longest stall %lld "
                    "ms, %d update(s)\n",
                    tabs[tab], 2 * burstEntries, burstEntries,
                    latency(changedAfter).toUtf8().constData(),
                    static_cast<long long>(stalls.longestMs()), updates);
        for (int entry = 0; entry < burstEntries; ++entry) {
            QFile::remove(pathOf(QStringLiteral("org.example.Changed%1").arg(entry)));
        }
        serveUntil([&] { return !catalog.listed("org.example.Changed0"); });
        std::fflush(stdout);
    }
    return 0;
}
