#pragma once

#include "kvip/gnome/ShellSamples.hpp"
#include "kvip/platform/SystemLog.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <vector>

class QDBusServiceWatcher;

namespace kvip::gnome {

// The GNOME Shell extension's bus interface.
inline constexpr char shellBusName[] = "dk.kvip.KvipAI.Shell";
inline constexpr char shellObjectPath[] = "/dk/kvip/KvipAI/Shell";
inline constexpr char shellInterface[] = "dk.kvip.KvipAI.Shell1";

// Whether the extension owns its name on the session bus now.
bool shellExtensionPresent(const QDBusConnection& bus = QDBusConnection::sessionBus());

// The program's link to the extension. It follows the extension's bus name: each time the name
// gets an owner it subscribes and, once the extension has accepted that, reports appeared();
// when the name loses its owner (the extension switched off, the screen locked, the shell
// restarted) it reports vanished() and every call is dropped until the next appearance. Nothing
// here ever ends the program or shows an error: failures go to the log.
class ShellConnection : public QObject {
    Q_OBJECT
public:
    explicit ShellConnection(SystemLog& log,
                             const QDBusConnection& bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);
    ~ShellConnection() override;

    // Whether the extension is there and has accepted this program.
    bool available() const { return available_; }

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

private Q_SLOTS:
    void receiveSamples(const QDBusMessage& message);
    void receiveFrontApp(const QDBusMessage& message);
    void receiveMenuActivation(const QDBusMessage& message);

private:
    void ownerChanged(const QString& newOwner);
    void subscribe();
    void logFailure(const QString& method, const QDBusMessage& reply);
    QDBusMessage methodCall(const QString& method, const QVariantList& arguments) const;
    // Whether a signal came from the extension that this connection subscribed to.
    bool fromSubscribedOwner(const QDBusMessage& message) const;

    SystemLog& log_;
    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QString owner_; // the extension's unique name while it owns the bus name
    bool available_ = false;
    QString lastFailure_;
};

} // namespace kvip::gnome
