#include "StatusNotifierTray.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <QVariantMap>

namespace kvip::e2e::kwin::tray {

namespace {

const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

struct Row {
    int id = 0;
    QString label;
};

// An item's entry is "service" or "service/path" (the specification allows both).
QString serviceOf(const QString& entry) {
    return entry.section(QLatin1Char('/'), 0, 0);
}

QVariant property(const QString& service, const QString& path, const QString& interface,
                  const QString& name) {
    QDBusInterface properties(service, path, QStringLiteral("org.freedesktop.DBus.Properties"));
    const QDBusMessage reply = properties.call(QStringLiteral("Get"), interface, name);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// One layout node, (ia{sv}av), and its children, depth first.
void readNode(const QDBusArgument& node, QList<Row>& rows) {
    Row row;
    QVariantMap properties;
    node.beginStructure();
    node >> row.id >> properties;
    if (properties.value(QStringLiteral("type")).toString() == QStringLiteral("separator"))
        row.label = QStringLiteral("---");
    else
        row.label = properties.value(QStringLiteral("label")).toString().remove(QLatin1Char('_'));
    if (row.id != 0)
        rows << row;
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        readNode(child.variant().value<QDBusArgument>(), rows);
    }
    node.endArray();
    node.endStructure();
}

std::optional<QString> menuPath(const QString& item) {
    const QVariant path = property(item, QStringLiteral("/StatusNotifierItem"),
                                   QStringLiteral("org.kde.StatusNotifierItem"),
                                   QStringLiteral("Menu"));
    if (!path.isValid())
        return std::nullopt;
    return path.value<QDBusObjectPath>().path();
}

std::optional<QList<Row>> rows(const QString& item) {
    const auto path = menuPath(item);
    if (!path)
        return std::nullopt;
    QDBusInterface menu(item, *path, menuInterface);
    // A panel asks before it shows the menu; the program may fill it then.
    menu.call(QStringLiteral("AboutToShow"), 0);
    const QDBusMessage reply = menu.call(QStringLiteral("GetLayout"), 0, -1,
                                         QStringList{QStringLiteral("label"), QStringLiteral("type")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return std::nullopt;
    QList<Row> list;
    readNode(reply.arguments().at(1).value<QDBusArgument>(), list);
    return list;
}

} // namespace

std::optional<QString> item() {
    const QStringList entries =
        property(QStringLiteral("org.kde.StatusNotifierWatcher"),
                 QStringLiteral("/StatusNotifierWatcher"),
                 QStringLiteral("org.kde.StatusNotifierWatcher"),
                 QStringLiteral("RegisteredStatusNotifierItems"))
            .toStringList();
    auto* bus = QDBusConnection::sessionBus().interface();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (bus->isServiceRegistered(serviceOf(*entry)))
            return serviceOf(*entry);
    return std::nullopt;
}

std::optional<QStringList> menuLabels(const QString& item) {
    const auto list = rows(item);
    if (!list)
        return std::nullopt;
    QStringList labels;
    for (const Row& row : *list)
        labels << row.label;
    return labels;
}

bool clickMenuRow(const QString& item, const QString& label) {
    const auto list = rows(item);
    const auto path = menuPath(item);
    if (!list || !path)
        return false;
    for (const Row& row : *list) {
        if (row.label != label)
            continue;
        QDBusInterface menu(item, *path, menuInterface);
        const QDBusMessage reply =
            menu.call(QStringLiteral("Event"), row.id, QStringLiteral("clicked"),
                      QVariant::fromValue(QDBusVariant(QString())),
                      uint(QDateTime::currentSecsSinceEpoch()));
        return reply.type() == QDBusMessage::ReplyMessage;
    }
    return false;
}

} // namespace kvip::e2e::kwin::tray
