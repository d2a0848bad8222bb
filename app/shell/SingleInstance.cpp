#include "shell/SingleInstance.hpp"

#include "kvip/platform/PeerCredentials.hpp"
#include "kvip/platform/PrivateFolder.hpp"
#include "kvip/platform/UserDirectories.hpp"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace kvip {

namespace {
const QByteArray showRequest = QByteArrayLiteral("show-settings\n");
const QByteArray confirmation = QByteArrayLiteral("ok\n");

bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink(); // a dangling link does not "exist"
}
} // namespace

SingleInstance::SingleInstance(const QString& directory, QObject* parent)
    : QObject(parent), directory_(directory) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::sessionRuntimeDirectory() {
    return QFile::decodeName(QByteArray::fromStdString(UserDirectories::current().runtime));
}

std::optional<QString> SingleInstance::privateDirectory(const QString& runtimeDirectory,
                                                        QString* error) {
    QStringList problems;
    if (runtimeDirectory.isEmpty()) {
        problems << QStringLiteral("XDG_RUNTIME_DIR er ikke sat til en absolut sti");
    } else if (const auto problem = privateFolderProblem(runtimeDirectory)) {
        problems << *problem;
    } else {
        return runtimeDirectory;
    }
    const QString fallback = perUserTemporaryFolder(QStringLiteral("kvip-ai"));
    const auto problem = makePrivateFolder(fallback);
    if (!problem)
        return fallback;
    problems << *problem;
    if (error)
        *error = QStringLiteral("ingen privat mappe til låsefilen og soklen (%1); sæt "
                                "XDG_RUNTIME_DIR til en mappe, som kun du ejer (tilstand 0700)")
                     .arg(problems.join(QStringLiteral("; ")));
    return std::nullopt;
}

QString SingleInstance::lockPath() const {
    return QDir(directory_).filePath(QStringLiteral("kvip-ai.lock"));
}

QString SingleInstance::socketPath() const {
    return QDir(directory_).filePath(QStringLiteral("kvip-ai.socket"));
}

SingleInstance::Role SingleInstance::acquire(QString* error) {
    QString reason;
    switch (lock_.tryLock(lockPath(), &reason)) {
    case ProcessLock::Outcome::locked:
        return Role::primary;
    case ProcessLock::Outcome::heldElsewhere:
        return Role::secondary;
    case ProcessLock::Outcome::failed:
        break;
    }
    // Run without a guard rather than not at all.
    if (error)
        *error = QStringLiteral("kan ikke låse %1 (%2); slet den, og start Kvip AI igen")
                     .arg(lockPath(), reason);
    return Role::primary;
}

std::optional<QString> SingleInstance::clearSocketPath() const {
    const QString path = socketPath();
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir().rmdir(path); // a folder with something in it is not ours to empty
    else
        QFile::remove(path);
    if (somethingAt(path))
        return QStringLiteral("%1 kan ikke fjernes; slet den, og start Kvip AI igen").arg(path);
    return std::nullopt;
}

bool SingleInstance::listen(QString* error) {
    if (!lock_.isLocked()) {
        // Without the lock the socket may well be a live copy's: leave it alone.
        return false;
    }
    // We hold the lock, so whatever lies at the socket path is a dead copy's or a leftover.
    // No socket options: with them listen() would rename over a socket that is still in use.
    if (auto problem = clearSocketPath()) {
        if (error)
            *error = *problem;
        return false;
    }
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
        socket->setReadBufferSize(maxMessageBytes);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the server's child, which dies with this object: as the connection's
        // context it ends the handler with itself.
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= maxMessageBytes)
                    socket->disconnectFromServer();
                return;
            }
            if (socket->readLine(maxMessageBytes) == showRequest) {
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

bool SingleInstance::requestShow(int timeoutMs, QString* error) {
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&] { return int(deadline.remainingTime()); };
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.setReadBufferSize(maxMessageBytes);
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(remaining())) {
            // The first copy holds the lock but may not listen yet.
            QThread::msleep(20);
            continue;
        }
        if (!peerIsThisUser(socket.socketDescriptor())) {
            // Not a word to it. The first copy replaces it when it starts listening.
            if (error)
                *error = QStringLiteral("soklen %1 tilhører en anden bruger").arg(socketPath());
            socket.abort();
            QThread::msleep(20);
            continue;
        }
        socket.write(showRequest);
        if (!socket.waitForBytesWritten(remaining()))
            return false;
        while (!socket.canReadLine()) {
            if (socket.bytesAvailable() >= maxMessageBytes || deadline.hasExpired() ||
                !socket.waitForReadyRead(remaining()))
                return false;
        }
        return socket.readLine(maxMessageBytes) == confirmation;
    }
    return false;
}

} // namespace kvip
