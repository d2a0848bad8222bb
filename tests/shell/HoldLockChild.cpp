#include "kvip/testsupport/TestMain.hpp"
#include "shell/SingleInstance.hpp"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// `--hold-lock DIR`: become the running copy in DIR and stay until killed, so that a test can
// kill it as hard as a user's kill -9 would.
int holdLock(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    QCoreApplication application(argc, argv);
    kvip::SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    if (instance.acquire() != kvip::SingleInstance::Role::primary || !instance.listen()) {
        return 1;
    }
    QTextStream(stdout) << "ready" << Qt::endl;
    return QCoreApplication::exec();
}

const kvip::testing::ChildMode holdLockMode{"--hold-lock", &holdLock};

} // namespace
