#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace kvip {

// One running copy per user session. The first copy holds a lock file and listens on a local
// socket beside it; a later copy finds the lock taken and asks the first one, over the socket,
// to show its settings window. The lock alone decides who is first: it sees the PID of a copy
// that died (even by kill -9) and takes over its stale lock, and the socket of a dead copy is
// then removed before listening.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { primary, secondary };

    // `directory` holds the lock file and the socket (the user's runtime directory).
    explicit SingleInstance(const QString& directory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime directory ($XDG_RUNTIME_DIR), where per-session sockets belong.
    static QString defaultDirectory();

    // Takes the lock; secondary when another live copy holds it.
    Role acquire(QString* error = nullptr);
    // As primary, once the program is up: serves later copies, each request running
    // `onShowRequest`. The socket appearing thus also tells that start-up has finished.
    bool listen(QString* error = nullptr);
    // As secondary: asks the primary to show its settings window; true once it confirmed.
    // Waits up to `timeoutMs` for a primary that is still starting to listen.
    bool requestShow(int timeoutMs = 5000);

    std::function<void()> onShowRequest;

    QString lockPath() const;
    QString socketPath() const;

private:
    void acceptRequests();

    QString directory_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace kvip
