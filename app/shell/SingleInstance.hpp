#pragma once

#include "kvip/platform/ProcessLock.hpp"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;

namespace kvip {

// One running copy per user session. The first copy holds a kernel lock on a file and listens
// on a local socket beside it; a later copy finds the lock taken and asks the first one, over
// the socket, to show its settings window. The lock alone decides who is first: it is held
// exactly while its process lives, so nothing a dead copy left behind (whatever the lock file
// holds, whatever lies at the socket path) blocks a start. Both live in a folder that only this
// user can enter, and a later copy talks only to a socket whose listener runs as this user.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { primary, secondary };

    // `directory` holds the lock file and the socket: a private folder (privateDirectory()).
    explicit SingleInstance(const QString& directory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder as the session names it: $XDG_RUNTIME_DIR, or empty when it is
    // unset or not an absolute path.
    static QString sessionRuntimeDirectory();
    // Where the lock and the socket go: `runtimeDirectory` when it is a private folder of this
    // user's, else "kvip-ai-<user ID>" in the temporary folder, made private when missing; none
    // (with the reason in `error`) when neither is private: never a shared or the current folder.
    static std::optional<QString> privateDirectory(const QString& runtimeDirectory,
                                                   QString* error = nullptr);

    // Takes the lock; secondary when a live process holds it. Without any lock (the lock file
    // cannot be opened) primary, with the reason in `error`.
    Role acquire(QString* error = nullptr);
    // As primary, once the program is up: removes whatever lies at the socket path and serves
    // later copies, each request running `onShowRequest`. The socket appearing thus also tells
    // that start-up has finished.
    bool listen(QString* error = nullptr);
    // As secondary: asks the primary to show its settings window; true once it confirmed.
    // Waits up to `timeoutMs` in all, for a primary that is still starting to listen and for its
    // answer, however the other end behaves; reads at most maxMessageBytes. `error` says why
    // when the only listener found was another user's.
    bool requestShow(int timeoutMs = 5000, QString* error = nullptr);

    std::function<void()> onShowRequest;

    QString lockPath() const;
    QString socketPath() const;

    // The longest request or answer read, line break included; the real ones are a few bytes.
    static constexpr qint64 maxMessageBytes = 4096;

private:
    void acceptRequests();
    // Removes a stale socket, a link or an empty folder at the socket path; the reason when
    // something is still there.
    std::optional<QString> clearSocketPath() const;

    QString directory_;
    ProcessLock lock_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace kvip
