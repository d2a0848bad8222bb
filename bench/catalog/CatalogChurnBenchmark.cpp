// One desktop entry rewritten every 10 ms under the open settings window (Actions tab), in
// bursts of 30 s with a pause of 5 s after each, ten times, among N other entries (300, or the
// first argument; the burst's seconds and the number of bursts are the second and third). For
// each burst: the CPU the process spent during it apart from the writing (share of one core), the
// catalogue updates that reached the window, whether the window shows the entry's last name once it
// has settled, and at its end the heap in use and held (mallinfo2) and the resident size. The
// goals: at most 10 % of a core during a burst, and the tenth burst ending within 2 % of the fifth.
//
// Run inside the desktop fixture:
//   tests/fixture/desktop-session.sh -- <build>/bench/catalog/kvip-bench-catalog-churn

#include "GeneratedEntries.hpp"
#include "LoopMeasures.hpp"
#include "OpenSettingsWindow.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int rewriteEveryMs = 10;
constexpr int pauseMs = 5000;
constexpr int settleLimitMs = 30000;
const char* const churnedID = "org.example.Churned";

using kvip::bench::entryID;
using kvip::bench::writeEntry;

struct BurstFigures {
    double cpuShare = 0; // of one core, during the burst
    int updates = 0;
    bool settled = false;
    double heapInUse = 0;
    double heapHeld = 0;
    double resident = 0;
};

double change(double from, double to) {
    return (to / from - 1) * 100;
}

} // namespace

int main(int argc, char** argv) {
    const int entryCount = argc > 1 ? std::atoi(argv[1]) : 300;
    const int burstMs = (argc > 2 ? std::atoi(argv[2]) : 30) * 1000;
    const int bursts = argc > 3 ? std::atoi(argv[3]) : 10;
    QTemporaryDir root;
    const QString applications = kvip::bench::entriesFolder(root);
    if (!root.isValid() || !QDir().mkpath(applications)) {
        std::fprintf(stderr, "cannot make the folders\n");
        return 1;
    }
    for (int i = 0; i < entryCount; ++i) {
        writeEntry(applications, entryID(i), QStringLiteral("Entry %1").arg(i));
    }
    writeEntry(applications, QString::fromUtf8(churnedID), QStringLiteral("Churned"));
    const kvip::bench::GeneratedDesktop desktop(root, argc, argv);
    auto* platform = desktop.platform();
    if (!platform) {
        return 1;
    }
    std::vector<kvip::ShakeAction> actions;
    for (int i = 0; i < 4; ++i) {
        actions.push_back(kvip::ShakeAction{kvip::ShakeAction::allCases[std::size_t(i)],
                                            std::nullopt, entryID(i * 7).toStdString()});
    }
    actions.push_back(
        kvip::ShakeAction{kvip::ShakeAction::allCases[0], std::nullopt, std::string(churnedID)});
    kvip::bench::OpenSettingsWindow window(platform->services(), actions, {});
    kvip::AppCatalog& catalog = window.catalog;
    kvip::SettingsController& settings = window.settings;
    settings.changeTab(kvip::SettingsController::actionsTab);
    settings.show();
    kvip::bench::serveUntil([&] { return catalog.listed(churnedID); }, settleLimitMs);
    kvip::bench::serveFor(pauseMs);

    const auto shownName = [&] {
        const auto app = catalog.app(churnedID);
        return app ? app->name : std::string();
    };
    std::printf("entries: %d, one rewritten every %d ms for %d s, %d bursts\n", entryCount,
                rewriteEveryMs, burstMs / 1000, bursts);
    std::printf("burst  CPU/core  updates  settled  heap in use  heap held  resident\n");
    std::printf("start                                %8.1f MB %7.1f MB %6.1f MB\n",
                kvip::bench::heapInUseMB(), kvip::bench::heapHeldMB(), kvip::bench::residentMB());
    std::vector<BurstFigures> figures;
    int writes = 0;
    for (int burst = 1; burst <= bursts; ++burst) {
        BurstFigures figure;
        window.updates = 0;
        // Written from a thread of its own, whose CPU time is not the catalogue's: rewriting a
        // file in place costs the kernel more than anything the catalogue does.
        std::string lastName;
        double writerCpu = 0;
        std::atomic<bool> churning{true};
        const double cpuBefore = kvip::bench::processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        std::thread writer([&] {
            auto next = std::chrono::steady_clock::now();
            while (churning) {
                lastName = "Churned " + std::to_string(++writes);
                writeEntry(applications, QString::fromUtf8(churnedID),
                           QString::fromStdString(lastName));
                next += std::chrono::milliseconds(rewriteEveryMs);
                std::this_thread::sleep_until(next);
            }
            writerCpu = kvip::bench::threadCpuSeconds();
        });
        kvip::bench::serveFor(burstMs);
        churning = false;
        writer.join();
        figure.cpuShare = (kvip::bench::processCpuSeconds() - cpuBefore - writerCpu) /
                          (double(wall.elapsed()) / 1000);
        const std::string wanted = lastName;
        figure.settled =
            kvip::bench::serveUntil([&] { return shownName() == wanted; }, settleLimitMs) >= 0;
        kvip::bench::serveFor(pauseMs);
        figure.updates = window.updates;
        figure.heapInUse = kvip::bench::heapInUseMB();
        figure.heapHeld = kvip::bench::heapHeldMB();
        figure.resident = kvip::bench::residentMB();
        std::printf("%5d  %6.1f %%  %7d  %-7s  %8.1f MB %7.1f MB %6.1f MB\n", burst,
                    figure.cpuShare * 100, figure.updates, figure.settled ? "yes" : "NO",
                    figure.heapInUse, figure.heapHeld, figure.resident);
        std::fflush(stdout);
        figures.push_back(figure);
    }
    if (figures.size() >= 10) {
        const BurstFigures& fifth = figures[4];
        const BurstFigures& tenth = figures[9];
        std::printf("tenth against fifth: heap in use %+.1f %%, heap held %+.1f %%, resident "
                    "%+.1f %% (goal: within 2 %%)\n",
                    change(fifth.heapInUse, tenth.heapInUse),
                    change(fifth.heapHeld, tenth.heapHeld), change(fifth.resident, tenth.resident));
    }
    return 0;
}
