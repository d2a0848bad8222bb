#include "Desktop.hpp"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Runs inside the desktop fixture, which provides the X server, window manager, tray, session
// bus and temporary home for the programs these tests start.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // No pointer acceleration, so that each stroke is exactly as long as the test made it.
    kvip::e2e::runCommand(QStringLiteral("xset"),
                          {QStringLiteral("m"), QStringLiteral("1/1"), QStringLiteral("0")});
    return RUN_ALL_TESTS();
}
