#include <QApplication>
#include <gtest/gtest.h>

// The entry of the widget tests: one QApplication for every test, so that event loops,
// dialogs and queued calls work.
int main(int argc, char** argv) {
    // Test discovery runs the binary outside the test environment: never look for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Headless tests never reach (or auto-launch) a session bus; the desktop fixture has its own.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
