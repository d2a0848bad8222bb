#include "shell/SingleInstance.hpp"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace kvip {

namespace {
const QByteArray showRequest = QByteArrayLiteral("show-settings\n");
const QByteArray confirmation = QByteArrayLiteral("ok\n");
} // namespace

SingleInstance::SingleInstance(const QString& directory, QObject* parent)
    : QObject(parent), directory_(directory),
      lock_(QDir(directory).filePath(QStringLiteral("kvip-ai.lock"))) {
    // Only a dead owner makes a lock stale, never its age: a copy may run for months.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::lockPath() const {
    return QDir(directory_).filePath(QStringLiteral("kvip-ai.lock"));
}

QString SingleInstance::socketPath() const {
    return QDir(directory_).filePath(QStringLiteral("kvip-ai.socket"));
}

SingleInstance::Role SingleInstance::acquire(QString* error) {
    QDir().mkpath(directory_);
    if (!lock_.tryLock(0)) {
        if (lock_.error() == QLockFile::LockFailedError) {
            return Role::secondary;
        }
        // The lock cannot be made at all (an unwritable directory): run without a guard
        // rather than not at all.
        if (error) {
            *error = QStringLiteral("kan ikke oprette låsefilen %1").arg(lockPath());
        }
        return Role::primary;
    }
    return Role::primary;
}

bool SingleInstance::listen(QString* error) {
    if (!lock_.isLocked()) {
        // Without the lock the socket may well be a live copy's: leave it alone.
        return false;
    }
    // We hold the lock, so any socket file left is a dead copy's. No socket options: with
    // them listen() would rename over a socket that is still in use.
    QLocalServer::removeServer(socketPath());
    server_ = std::make_unique<QLocalServer>();
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptRequests);
    if (!server_->listen(socketPath())) {
        if (error) {
            *error = QStringLiteral("kan ikke lytte på %1: %2")
                         .arg(socketPath(), server_->errorString());
        }
        return false;
    }
    return true;
}

void SingleInstance::acceptRequests() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the server's child, which dies with this object: as the connection's
        // context it ends the handler with itself.
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                return;
            }
            if (socket->readLine() == showRequest) {
                socket->write(confirmation);
                socket->flush();
                if (onShowRequest) {
                    onShowRequest();
                }
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::requestShow(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(showRequest);
            if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
                return false;
            }
            while (!socket.canReadLine()) {
                if (!socket.waitForReadyRead(int(deadline.remainingTime()))) {
                    return false;
                }
            }
            return socket.readLine() == confirmation;
        }
        // The first copy holds the lock but may not listen yet.
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
}

} // namespace kvip
