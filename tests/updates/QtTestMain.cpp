#include <QApplication>
#include <gtest/gtest.h>

// The update check runs on the event loop and shows message boxes, so the tests run inside a
// widget application.
int main(int argc, char** argv) {
    // Test discovery runs the binary without the test environment: never look for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
