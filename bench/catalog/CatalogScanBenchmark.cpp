// The catalogue's scan of 2,000 desktop entries against GIO's own listing of the same entries
// in the same run, both off the main thread, as the settings window triggers it. The catalogue
// adds the backend's entry records, the visibility rules, names and sorting; the goal is at most
// 1.1 times GIO's listing when every entry has changed since the last scan (all are read again).
// A scan after which nothing has changed rereads nothing, and is shown beside it.

#include "GeneratedEntries.hpp"
#include "catalog/AppCatalog.hpp"
#include "kvip/linux/GioBenchmarkListing.hpp"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int entryCount = 2000;
constexpr int rounds = 15;

// Entries shaped like installed ones: the usual keys, a translation, every tenth in a vendor
// subfolder (whose ID takes the folder's name).
bool writeEntries(const QString& applications) {
    for (int i = 0; i < entryCount; ++i) {
        const auto number = QString::number(i).rightJustified(4, '0').toUtf8();
        const auto folder = i % 10 == 0 ? applications + QStringLiteral("/vendor") : applications;
        if (!QDir().mkpath(folder)) {
            return false;
        }
        QFile file(folder + QStringLiteral("/org.example.Synthetic") + number +
                   QStringLiteral(".desktop"));
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        file.write("[Desktop Entry]\nType=Application\nName=Synthetic App " + number +
                   "\nName[da]=Syntetisk app " + number +
                   "\nGenericName=Test\nComment=A synthetic entry\nIcon=utilities-terminal"
                   "\nExec=true %U\nCategories=Utility;\nStartupWMClass=synthetic" +
                   number + "\n");
    }
    return true;
}

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Figures {
    std::vector<double> values;
    double median() const {
        auto sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double max() const { return *std::max_element(values.begin(), values.end()); }
};

// GIO's listing on a worker thread, timed there.
double timeGio(std::size_t& listed) {
    double elapsed = 0;
    std::thread worker([&] {
        const auto start = Clock::now();
        listed = kvip::listApplicationsWithGio();
        elapsed = milliseconds(Clock::now() - start);
    });
    worker.join();
    return elapsed;
}

// The backend's listing alone on a worker thread: separates the backend's share from the
// catalogue's own (names, sorting, the hop to the main thread).
double timeWorkspace(kvip::Workspace& workspace) {
    double elapsed = 0;
    std::thread worker([&] {
        const auto start = Clock::now();
        workspace.installedApplications();
        elapsed = milliseconds(Clock::now() - start);
    });
    worker.join();
    return elapsed;
}

// Gives every entry a new change time, as a rewrite would: the next scan reads them all again.
void touchAll(const QString& applications) {
    QDirIterator files(applications, {QStringLiteral("*.desktop")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        ::utimensat(AT_FDCWD, QFile::encodeName(files.next()).constData(), nullptr, 0);
    }
}

// The catalogue's refresh, from the call to its published result on the main thread.
double timeCatalogue(kvip::AppCatalog& catalog) {
    QEventLoop loop;
    Clock::time_point end;
    catalog.onRefresh = [&] {
        end = Clock::now();
        loop.quit();
    };
    const auto start = Clock::now();
    catalog.refresh();
    loop.exec();
    return milliseconds(end - start);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    const QString applications = kvip::bench::entriesFolder(root);
    if (!root.isValid() || !writeEntries(applications)) {
        std::fprintf(stderr, "cannot write the desktop entries\n");
        return 1;
    }
    const kvip::bench::GeneratedDesktop desktop(root, argc, argv);
    auto* platform = desktop.platform();
    if (!platform) {
        return 1;
    }
    kvip::AppCatalog catalog(*platform->services().workspace);

    // The first scans of a process read cold caches; the settings window sees warm ones.
    std::size_t listed = 0;
    for (int i = 0; i < 2; ++i) {
        timeGio(listed);
        timeCatalogue(catalog);
    }

    Figures gio;
    Figures workspace;
    Figures catalogue;
    Figures unchanged;
    for (int i = 0; i < rounds; ++i) {
        // Rotate the order so none always runs on the caches another warmed.
        const std::function<void()> measures[] = {
            [&] { gio.values.push_back(timeGio(listed)); },
            [&] {
                touchAll(applications);
                workspace.values.push_back(timeWorkspace(*platform->services().workspace));
            },
            [&] {
                touchAll(applications);
                catalogue.values.push_back(timeCatalogue(catalog));
            },
            [&] { unchanged.values.push_back(timeCatalogue(catalog)); },
        };
        for (int m = 0; m < 4; ++m) {
            measures[(i + m) % 4]();
        }
    }

    std::printf("entries: %d written, %zu listed by GIO, %zu in the catalogue\n", entryCount,
                listed, catalog.apps().size());
    std::printf("GIO g_app_info_get_all: median %6.1f ms (min %6.1f, max %6.1f)\n", gio.median(),
                gio.min(), gio.max());
    std::printf("backend listing:        median %6.1f ms (min %6.1f, max %6.1f), all changed\n",
                workspace.median(), workspace.min(), workspace.max());
    std::printf("catalogue refresh:      median %6.1f ms (min %6.1f, max %6.1f), all changed\n",
                catalogue.median(), catalogue.min(), catalogue.max());
    std::printf("catalogue refresh:      median %6.1f ms (min %6.1f, max %6.1f), none changed\n",
                unchanged.median(), unchanged.min(), unchanged.max());
    std::printf("ratio %.2fx (goal <= 1.10x)\n", catalogue.median() / gio.median());
    return 0;
}
