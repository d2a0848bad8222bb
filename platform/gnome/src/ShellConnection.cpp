/*
 * Follows the owner of the extension's bus name and lets calls through only after a handshake. A
 * new owner gets a proxy, then Subscribe, then GetVersion; once the last is answered the
 * connection is available and appeared is emitted. Until then a call is answered with a locally
 * made error message of the same form as one from the bus, so callers have one path for failures.
 * When an available owner goes, vanished is emitted and the next owner starts the handshake anew.
 */
#include "kvip/gnome/ShellConnection.hpp"

#include "ShellProxy.h"
#include "kvip/gnome/ShellWireTypes.hpp"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QPointer>

namespace kvip::gnome {

namespace {

const QString notAvailableError = QStringLiteral("dk.kvip.KvipAI.Shell1.Error.NotAvailable");

// Empty both when the bus has no interface and when nobody owns the name; callers treat the two
// alike, as an absent extension.
QString currentOwner(const QDBusConnection& bus) {
    const QDBusConnectionInterface* interface = bus.interface();
    if (!interface)
        return {};
    const QDBusReply<QString> owner = interface->serviceOwner(QString::fromLatin1(shellBusName));
    return owner.isValid() ? owner.value() : QString();
}

// An error reply can only be made from a call, so an empty call is built for it that is never
// sent.
QDBusMessage notAvailableReply(const QString& method) {
    return QDBusMessage::createMethodCall({}, {}, {}, method)
        .createErrorReply(notAvailableError,
                          QStringLiteral("GNOME Shell-udvidelsen kvip-ai@kvip.dk kører ikke"));
}

ShellError errorOf(const QDBusMessage& reply) {
    return ShellError{reply.errorName(), reply.errorMessage()};
}

} // namespace

bool shellExtensionPresent(const QDBusConnection& bus) {
    return bus.isConnected() && !currentOwner(bus).isEmpty();
}

ShellConnection::ShellConnection(SystemLog& log, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), log_(log), bus_(bus) {
    // QtDBus must know these types before a signal that carries them can be received.
    registerShellWireTypes();
    watcher_ = new QDBusServiceWatcher(QString::fromLatin1(shellBusName), bus_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ownerChanged(newOwner);
            });
    // The watcher reports changes only, so an owner that is already there is taken up here.
    // Watching starts before the question is asked, so an arrival between the two is not missed;
    // if both report the same owner, ownerChanged ignores the second.
    ownerChanged(currentOwner(bus_));
}

ShellConnection::~ShellConnection() = default;

void ShellConnection::ownerChanged(const QString& newOwner) {
    if (newOwner == owner_)
        return;
    const bool wasAvailable = available_;
    owner_ = newOwner;
    available_ = false;
    version_ = 0;
    // Destroying the proxy also destroys the reply watchers made with it as context, so a late
    // Subscribe or GetVersion answer from the old owner cannot mark the new one available.
    proxy_.reset();
    // Only an owner that had appeared can vanish; one that goes in the middle of the handshake is
    // dropped without a signal.
    if (wasAvailable) {
        log_.log("Kvip AI: GNOME Shell-udvidelsen kvip-ai@kvip.dk er væk; venter på at den kommer "
                 "igen");
        Q_EMIT vanished();
    }
    if (!owner_.isEmpty())
        connectTo(owner_);
}

void ShellConnection::connectTo(const QString& owner) {
    // The proxy is addressed to the owner's unique name, so a call cannot land with a successor
    // that has not yet accepted Subscribe.
    proxy_ = std::make_unique<ShellProxy>(owner, QString::fromLatin1(shellObjectPath), bus_);
    ShellProxy* proxy = proxy_.get();
    // The extension sends its signals to this connection alone; the proxy takes only those
    // from the owner it is addressed to.
    connect(proxy, &ShellProxy::PointerSamples, this, [this](const QList<ShellSample>& samples) {
        if (available_)
            Q_EMIT pointerSamples({samples.begin(), samples.end()});
    });
    connect(proxy, &ShellProxy::FrontAppChanged, this, [this](const QString& id) {
        if (available_)
            Q_EMIT frontAppChanged(id);
    });
    connect(proxy, &ShellProxy::StatusMenuActivated, this, [this](const QString& id) {
        if (available_)
            Q_EMIT statusMenuActivated(id);
    });
    whenDone(proxy->Subscribe(), proxy, [this, proxy](const QDBusMessage& subscribed) {
        if (subscribed.type() == QDBusMessage::ErrorMessage) {
            log_.log("Kvip AI: GNOME Shell-udvidelsen afviste programmet: " +
                     subscribed.errorMessage().toStdString());
            // The proxy stays but available_ remains false, and Subscribe is not tried again until
            // the name gets another owner.
            Q_EMIT refused();
            return;
        }
        whenDone(proxy->GetVersion(), proxy, [this](const QDBusMessage& reply) {
            const QDBusPendingReply<uint> version = reply;
            // Every version answers; a failure here leaves what version 1 has, which all have.
            version_ = version.isValid() ? version.value() : 1;
            // Must be set before appeared is emitted, because listeners send their state from
            // within that signal and it would otherwise be answered as not available.
            available_ = true;
            lastFailure_.clear();
            Q_EMIT appeared();
        });
    });
}

void ShellConnection::whenDone(const QDBusPendingCall& call, QObject* context,
                               std::function<void(const QDBusMessage&)> finished) {
    // The watcher is a child of the context: if the context is destroyed before the reply comes,
    // finished is not called.
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    connect(watcher, &QDBusPendingCallWatcher::finished, context,
            [watcher, finished = std::move(finished)](QDBusPendingCallWatcher*) {
                watcher->deleteLater();
                finished(watcher->reply());
            });
}

// The error is queued so that finished runs after the caller has returned, as it does with a real
// reply, and not at all if the context is gone by then.
void ShellConnection::notAvailable(const QString& method, QObject* context,
                                   std::function<void(const QDBusMessage&)> finished) {
    const QDBusMessage error = notAvailableReply(method);
    QMetaObject::invokeMethod(
        context, [finished = std::move(finished), error] { finished(error); },
        Qt::QueuedConnection);
}

void ShellConnection::openApp(const QString& appId, QObject* context,
                              std::function<void(bool opened, const ShellError& error)> done) {
    const auto finish = [done](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage)
            done(false, errorOf(reply));
        else
            done(true, {});
    };
    if (!available_) {
        notAvailable(QStringLiteral("Open"), context, finish);
        return;
    }
    if (version_ >= 2) {
        whenDone(proxy_->Open(appId), context, finish);
        return;
    }
    // An extension of version 1, loaded before this program was upgraded: it raises and
    // launches in two steps.
    ShellProxy* proxy = proxy_.get();
    whenDone(
        proxy->ActivateApp(appId), context,
        [proxy = QPointer<ShellProxy>(proxy), appId, context, finish](const QDBusMessage& reply) {
            // True ends here with success. False or an error reply goes on to LaunchApp, whose
            // answer then decides the result. The owner may have gone while ActivateApp was
            // pending, which leaves the QPointer null, and the caller gets the not-available
            // error.
            const QDBusPendingReply<bool> raised = reply;
            if (raised.isValid() && raised.value())
                finish(reply);
            else if (proxy)
                whenDone(proxy->LaunchApp(appId), context, finish);
            else
                notAvailable(QStringLiteral("LaunchApp"), context, finish);
        });
}

void ShellConnection::send(const QString& method, const QVariantList& arguments) {
    callLater(method, arguments, this, [this, method](const QDBusMessage& reply) {
        // Sending while the extension is away is normal and is not logged.
        if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() != notAvailableError)
            logFailure(method, reply);
    });
}

void ShellConnection::callLater(const QString& method, const QVariantList& arguments,
                                QObject* context, std::function<void(const QDBusMessage&)> reply) {
    if (!available_) {
        notAvailable(method, context, std::move(reply));
        return;
    }
    whenDone(proxy_->asyncCallWithArgumentList(method, arguments), context, std::move(reply));
}

// Blocks the calling thread until the reply comes or timeoutMs has passed. When the extension is
// away the error comes back at once, without a bus call and without a log line.
QDBusMessage ShellConnection::callNow(const QString& method, const QVariantList& arguments,
                                      int timeoutMs) {
    if (!available_)
        return notAvailableReply(method);
    // The timeout belongs to the proxy and not to the call, so it is put back to -1, the default,
    // for the calls that follow.
    proxy_->setTimeout(timeoutMs);
    const QDBusMessage reply = proxy_->callWithArgumentList(QDBus::Block, method, arguments);
    proxy_->setTimeout(-1);
    if (reply.type() == QDBusMessage::ErrorMessage)
        logFailure(method, reply);
    return reply;
}

void ShellConnection::logFailure(const QString& method, const QDBusMessage& reply) {
    // A run of the same failure (a refused glow on every shake) is logged once.
    if (reply.errorName() == lastFailure_)
        return;
    // Only the last error name is kept, whatever the method: failures A, A, B, A are logged as A,
    // B, A. The handshake clears it, so a new owner's first failure is logged.
    lastFailure_ = reply.errorName();
    log_.log("Kvip AI: GNOME Shell-udvidelsen svarede på " + method.toStdString() + " med " +
             reply.errorName().toStdString() + ": " + reply.errorMessage().toStdString());
}

} // namespace kvip::gnome
