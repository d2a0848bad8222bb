// Each run has a home of its own with one desktop entry, set before GLib reads the environment.
// The entry's program writes the startup variables it was given into a file beside it.

#include "kvip/testsupport/TestMain.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

void makeHome() {
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    QDir(home.path()).mkpath(".local/share/applications");
    QFile entry(home.path() + "/.local/share/applications/kvip-kwin-test.desktop");
    if (!entry.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(entry.fileName()));
        std::exit(1);
    }
    entry.write("[Desktop Entry]\nType=Application\nName=Kvip KWin-test\nExec=sh -c "
                "\"printenv XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID > " +
                home.path().toLocal8Bit() + "/launched.tmp && mv " + home.path().toLocal8Bit() +
                "/launched.tmp " + home.path().toLocal8Bit() + "/launched\"\n");
}

const kvip::testing::BeforeApplication home{&makeHome};

} // namespace
