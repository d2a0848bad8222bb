#include "kvip/gnome/ShellConnection.hpp"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QPointer>

namespace kvip::gnome {

namespace {

const QString notAvailable = QStringLiteral("dk.kvip.KvipAI.Shell1.Error.NotAvailable");

QString currentOwner(const QDBusConnection& bus) {
    const QDBusConnectionInterface* interface = bus.interface();
    if (!interface)
        return {};
    const QDBusReply<QString> owner = interface->serviceOwner(QString::fromLatin1(shellBusName));
    return owner.isValid() ? owner.value() : QString();
}

} // namespace

bool shellExtensionPresent(const QDBusConnection& bus) {
    return bus.isConnected() && !currentOwner(bus).isEmpty();
}

ShellConnection::ShellConnection(SystemLog& log, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), log_(log), bus_(bus) {
    const QString name = QString::fromLatin1(shellBusName);
    const QString path = QString::fromLatin1(shellObjectPath);
    const QString interface = QString::fromLatin1(shellInterface);
    // The signals are sent to this connection alone; the sender is checked on each.
    bus_.connect(QString(), path, interface, QStringLiteral("PointerSamples"), this,
                 SLOT(receiveSamples(QDBusMessage)));
    bus_.connect(QString(), path, interface, QStringLiteral("FrontAppChanged"), this,
                 SLOT(receiveFrontApp(QDBusMessage)));
    bus_.connect(QString(), path, interface, QStringLiteral("StatusMenuActivated"), this,
                 SLOT(receiveMenuActivation(QDBusMessage)));
    watcher_ = new QDBusServiceWatcher(name, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ownerChanged(newOwner);
            });
    ownerChanged(currentOwner(bus_));
}

ShellConnection::~ShellConnection() = default;

void ShellConnection::ownerChanged(const QString& newOwner) {
    if (newOwner == owner_)
        return;
    const bool wasAvailable = available_;
    owner_ = newOwner;
    available_ = false;
    if (wasAvailable) {
        log_.log("Kvip AI: GNOME Shell-udvidelsen kvip-ai@kvip.dk er væk; venter på at den kommer "
                 "igen");
        Q_EMIT vanished();
    }
    if (!owner_.isEmpty())
        subscribe();
}

void ShellConnection::subscribe() {
    const QString owner = owner_;
    auto* watcher = new QDBusPendingCallWatcher(
        bus_.asyncCall(methodCall(QStringLiteral("Subscribe"), {})), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, owner](QDBusPendingCallWatcher*) {
                watcher->deleteLater();
                if (owner != owner_)
                    return; // the owner changed meanwhile; its own subscription follows
                const QDBusMessage reply = watcher->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    log_.log("Kvip AI: GNOME Shell-udvidelsen afviste programmet: " +
                             reply.errorMessage().toStdString());
                    Q_EMIT refused();
                    return;
                }
                available_ = true;
                lastFailure_.clear();
                Q_EMIT appeared();
            });
}

QDBusMessage ShellConnection::methodCall(const QString& method,
                                         const QVariantList& arguments) const {
    QDBusMessage message = QDBusMessage::createMethodCall(
        owner_, QString::fromLatin1(shellObjectPath), QString::fromLatin1(shellInterface), method);
    message.setArguments(arguments);
    return message;
}

void ShellConnection::send(const QString& method, const QVariantList& arguments) {
    callLater(method, arguments, this, [this, method](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() != notAvailable)
            logFailure(method, reply);
    });
}

void ShellConnection::callLater(const QString& method, const QVariantList& arguments,
                                QObject* context, std::function<void(const QDBusMessage&)> reply) {
    if (!available_) {
        const QDBusMessage error =
            QDBusMessage::createMethodCall({}, {}, {}, method)
                .createErrorReply(
                    notAvailable,
                    QStringLiteral("GNOME Shell-udvidelsen kvip-ai@kvip.dk kører ikke"));
        QMetaObject::invokeMethod(
            context, [reply = std::move(reply), error] { reply(error); }, Qt::QueuedConnection);
        return;
    }
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(methodCall(method, arguments)), context);
    connect(watcher, &QDBusPendingCallWatcher::finished, context,
            [watcher, reply = std::move(reply)](QDBusPendingCallWatcher*) {
                watcher->deleteLater();
                reply(watcher->reply());
            });
}

QDBusMessage ShellConnection::callNow(const QString& method, const QVariantList& arguments,
                                      int timeoutMs) {
    if (!available_)
        return QDBusMessage::createMethodCall({}, {}, {}, method)
            .createErrorReply(notAvailable,
                              QStringLiteral("GNOME Shell-udvidelsen kvip-ai@kvip.dk kører ikke"));
    const QDBusMessage reply = bus_.call(methodCall(method, arguments), QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        logFailure(method, reply);
    return reply;
}

void ShellConnection::logFailure(const QString& method, const QDBusMessage& reply) {
    // A run of the same failure (a refused glow on every shake) is logged once.
    if (reply.errorName() == lastFailure_)
        return;
    lastFailure_ = reply.errorName();
    log_.log("Kvip AI: GNOME Shell-udvidelsen svarede på " + method.toStdString() + " med " +
             reply.errorName().toStdString() + ": " + reply.errorMessage().toStdString());
}

bool ShellConnection::fromSubscribedOwner(const QDBusMessage& message) const {
    return available_ && message.service() == owner_;
}

void ShellConnection::receiveSamples(const QDBusMessage& message) {
    if (!fromSubscribedOwner(message) || message.signature() != QLatin1String("a(dddu)"))
        return;
    std::vector<ShellSample> samples;
    const QDBusArgument argument = message.arguments().at(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        ShellSample sample;
        argument.beginStructure();
        argument >> sample.x >> sample.y >> sample.timeMs >> sample.mask;
        argument.endStructure();
        samples.push_back(sample);
    }
    argument.endArray();
    Q_EMIT pointerSamples(samples);
}

void ShellConnection::receiveFrontApp(const QDBusMessage& message) {
    if (fromSubscribedOwner(message) && message.signature() == QLatin1String("s"))
        Q_EMIT frontAppChanged(message.arguments().at(0).toString());
}

void ShellConnection::receiveMenuActivation(const QDBusMessage& message) {
    if (fromSubscribedOwner(message) && message.signature() == QLatin1String("s"))
        Q_EMIT statusMenuActivated(message.arguments().at(0).toString());
}

} // namespace kvip::gnome
