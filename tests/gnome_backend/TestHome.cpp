// Each run has a home of its own with one desktop entry, set before GLib reads the environment.

#include "kvip/testsupport/TestHome.hpp"

#include "kvip/testsupport/TestMain.hpp"

namespace {

void makeHome() {
    kvip::testing::homeWithApplicationEntry(
        "kvip-gnome-test.desktop", [](const QString&) -> QByteArray {
            return "[Desktop Entry]\nType=Application\nName=Kvip GNOME-test\nExec=true\n";
        });
}

const kvip::testing::BeforeApplication home{&makeHome};

} // namespace
