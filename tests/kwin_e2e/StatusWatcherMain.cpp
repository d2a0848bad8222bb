// kvip-status-watcher: the tray tests' stand-in StatusNotifierItem watcher, with a host
// registered, as a program of its own for the KWin fixture (there is no Plasma panel in the
// test root). It runs until it is ended.

#include "FakeStatusNotifierWatcher.hpp"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    kvip::testing::WatcherOnTheBus watcher(/*hostRegistered=*/true);
    if (!watcher.registered()) {
        std::fputs("kvip-status-watcher: org.kde.StatusNotifierWatcher is taken\n", stderr);
        return 1;
    }
    return application.exec();
}
