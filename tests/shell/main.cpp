#include "shell/SingleInstance.hpp"

#include <QApplication>
#include <QTextStream>
#include <gtest/gtest.h>

// `--hold-lock DIR`: become the running copy in DIR and stay until killed, so that a test can
// kill it as hard as a user's kill -9 would.
static int holdLock(const QString& directory) {
    kvip::SingleInstance instance(directory);
    if (instance.acquire() != kvip::SingleInstance::Role::primary || !instance.listen()) {
        return 1;
    }
    QTextStream(stdout) << "ready" << Qt::endl;
    return QCoreApplication::exec();
}

int main(int argc, char** argv) {
    // Widgets need a platform plugin even while the tests are only being listed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--hold-lock") {
        return holdLock(QString::fromLocal8Bit(argv[2]));
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
