#pragma once

#include "kvip/gnome/ShellInterface.hpp"
#include "kvip/gnome/ShellSamples.hpp"
#include "kvip/platform/SystemLog.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class QDBusPendingCall;
class QDBusServiceWatcher;
class ShellProxy;

namespace kvip::gnome {

// Whether the extension owns its name on the session bus now.
bool shellExtensionPresent(const QDBusConnection& bus = QDBusConnection::sessionBus());

// How a request to the extension failed: the D-Bus error's name and message.
struct ShellError {
    QString name;
    QString message;
};

// The program's link to the extension, through the proxy Qt generates from the interface's
// description. It follows the extension's bus name: each time the name gets an owner it
// subscribes, asks the interface's version and, once the extension has accepted it, reports
// appeared(); when the name loses its owner (the extension switched off, the screen locked, the
// shell restarted) it reports vanished() and every call is dropped until the next appearance.
// Nothing here ever ends the program or shows an error: failures go to the log.
class ShellConnection : public QObject {
    Q_OBJECT
public:
    explicit ShellConnection(SystemLog& log,
                             const QDBusConnection& bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);
    ~ShellConnection() override;

    // Whether the extension is there and has accepted this program.
    bool available() const { return available_; }
    // The version of the interface the extension serves (GNOME keeps the extension it loaded
    // until the next login, so after an upgrade it may be older than this program's); 0 while
    // it is not available.
    unsigned interfaceVersion() const { return version_; }

    // Raises the application's windows, else launches it: the extension's Open, or against an
    // extension of version 1 its ActivateApp and then LaunchApp. `done(opened, error)` comes
    // later on the main thread, never while this call runs; `context` going away drops it.
    void openApp(const QString& appId, QObject* context,
                 std::function<void(bool opened, const ShellError& error)> done);

    // Sends a call without waiting; a failure is logged once per kind of error. Dropped while
    // the extension is not available.
    void send(const QString& method, const QVariantList& arguments = {});
    // Calls and hands the reply (or the error, or a "not available" error) to `reply` later, on
    // the main thread. `context` going away drops the reply.
    void callLater(const QString& method, const QVariantList& arguments, QObject* context,
                   std::function<void(const QDBusMessage&)> reply);
    // Calls and waits for the reply, at most `timeoutMs`; an error message when the extension
    // is not available or does not answer in time.
    QDBusMessage callNow(const QString& method, const QVariantList& arguments = {},
                         int timeoutMs = 1000);

Q_SIGNALS:
    void appeared();
    void vanished();
    // The extension refused to subscribe this program (its caller check); the log says why.
    void refused();
    void pointerSamples(const std::vector<kvip::gnome::ShellSample>& samples);
    void frontAppChanged(const QString& id);
    void statusMenuActivated(const QString& id);

private:
    void ownerChanged(const QString& newOwner);
    void connectTo(const QString& owner);
    void logFailure(const QString& method, const QDBusMessage& reply);
    // Hands the finished `call` to `finished` on the main thread, unless `context` goes first.
    static void whenDone(const QDBusPendingCall& call, QObject* context,
                         std::function<void(const QDBusMessage&)> finished);
    // Hands the "not available" error to `finished` later.
    static void notAvailable(const QString& method, QObject* context,
                             std::function<void(const QDBusMessage&)> finished);

    SystemLog& log_;
    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QString owner_; // the extension's unique name while it owns the bus name
    // Addressed to owner_, so that only its signals arrive; made anew for each owner, which
    // drops the replies still due from the one before.
    std::unique_ptr<ShellProxy> proxy_;
    bool available_ = false;
    unsigned version_ = 0;
    QString lastFailure_;
};

} // namespace kvip::gnome
