// Each run has a home of its own with one desktop entry, set before GLib reads the environment.
// The entry's program writes the startup variables it was given into a file beside it.

#include "kvip/testsupport/TestHome.hpp"

#include "kvip/testsupport/TestMain.hpp"

namespace {

void makeHome() {
    kvip::testing::homeWithApplicationEntry("kvip-kwin-test.desktop", [](const QString& home) {
        const QByteArray folder = home.toLocal8Bit();
        return "[Desktop Entry]\nType=Application\nName=Kvip KWin-test\nExec=sh -c "
               "\"printenv XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID > " +
               folder + "/launched.tmp && mv " + folder + "/launched.tmp " + folder +
               "/launched\"\n";
    });
}

const kvip::testing::BeforeApplication home{&makeHome};

} // namespace
