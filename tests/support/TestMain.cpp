#include "kvip/testsupport/TestMain.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#if defined(KVIP_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(KVIP_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace kvip::testing {
namespace {

struct Mode {
    const char* flag;
    int (*run)(int, char**);
};

// Function-local, so that registrations from any translation unit find them constructed.
std::vector<void (*)()>& stepsBeforeApplication() {
    static std::vector<void (*)()> steps;
    return steps;
}

std::vector<Mode>& childModes() {
    static std::vector<Mode> modes;
    return modes;
}

// Test discovery runs the binary outside the test environment: a GUI application never looks
// for a display there, and a headless one never reaches (or auto-launches) a session bus; the
// desktop fixture sets its own platform and bus.
void prepareHeadlessPlatform() {
#if defined(KVIP_TEST_WIDGETS) || defined(KVIP_TEST_GUI)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
#endif
}

} // namespace

BeforeApplication::BeforeApplication(void (*step)()) {
    stepsBeforeApplication().push_back(step);
}

ChildMode::ChildMode(const char* flag, int (*run)(int, char**)) {
    childModes().push_back({flag, run});
}

} // namespace kvip::testing

// One application object for every test, so that event loops, timers, dialogs and queued
// calls work; it goes before the leak checker looks, at the end of main().
int main(int argc, char** argv) {
    using namespace kvip::testing;
    if (argc > 1) {
        for (const Mode& mode : childModes()) {
            if (std::strcmp(argv[1], mode.flag) == 0) {
                return mode.run(argc, argv);
            }
        }
    }
    prepareHeadlessPlatform();
    for (auto* step : stepsBeforeApplication()) {
        step();
    }
    TestApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
