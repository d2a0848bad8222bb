#include <QCoreApplication>
#include <gtest/gtest.h>

// The opener hands completions to the main thread through the application's event queue.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
