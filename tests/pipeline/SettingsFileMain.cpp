#include "SettingsFileChild.hpp"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The test program doubles as the writer process that the tests kill: with a child mode as its
// first argument it runs that mode instead of the tests.
int main(int argc, char** argv) {
    if (argc > 1 && kvip::testing::isChildMode(argv[1])) {
        return kvip::testing::runChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
