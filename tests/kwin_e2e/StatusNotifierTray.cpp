#include "StatusNotifierTray.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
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

// An item's entry is "service" or "service/path" (the StatusNotifierItem protocol allows both).
QString serviceOf(const QString& entry) {
    return entry.section(QLatin1Char('/'), 0, 0);
}

// Plain method calls, no QDBusInterface: that one introspects the object, and for every
// signature without a Qt type (dbusmenu's layout) Qt 6.8 registers a meta type that it never
// frees, which LeakSanitizer reports when the test ends.
QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

QVariant property(const QString& service, const QString& path, const QString& interface,
                  const QString& name) {
    const QDBusMessage reply =
        call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {interface, name});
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
    const QVariant path =
        property(item, QStringLiteral("/StatusNotifierItem"),
                 QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu"));
    if (!path.isValid())
        return std::nullopt;
    return path.value<QDBusObjectPath>().path();
}

// The item's menu object on the bus.
struct Menu {
    QString item;
    QString path;

    QDBusMessage call(const QString& method, const QVariantList& arguments) const {
        return tray::call(item, path, menuInterface, method, arguments);
    }
    bool event(int id, const QString& name) const {
        return call(QStringLiteral("Event"),
                    {id, name, QVariant::fromValue(QDBusVariant(QString())),
                     uint(QDateTime::currentSecsSinceEpoch())})
                   .type() == QDBusMessage::ReplyMessage;
    }
};

// Opens the item's menu as a panel does (it asks before it shows it and says when it has
// opened and closed it; the program may keep its menu as it is while it is open), hands its rows
// and the menu to `use`, and closes it.
template <class Use> bool whileOpen(const QString& item, Use use) {
    const auto path = menuPath(item);
    if (!path)
        return false;
    const Menu menu{item, *path};
    menu.call(QStringLiteral("AboutToShow"), {0});
    menu.event(0, QStringLiteral("opened"));
    const QDBusMessage reply =
        menu.call(QStringLiteral("GetLayout"),
                  {0, -1, QStringList{QStringLiteral("label"), QStringLiteral("type")}});
    bool used = false;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() >= 2) {
        QList<Row> rows;
        readNode(reply.arguments().at(1).value<QDBusArgument>(), rows);
        used = use(rows, menu);
    }
    menu.event(0, QStringLiteral("closed"));
    return used;
}

} // namespace

std::optional<QString> item() {
    const QStringList entries = property(QStringLiteral("org.kde.StatusNotifierWatcher"),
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
    QStringList labels;
    if (!whileOpen(item, [&](const QList<Row>& rows, const Menu&) {
            for (const Row& row : rows)
                labels << row.label;
            return true;
        }))
        return std::nullopt;
    return labels;
}

bool clickMenuRow(const QString& item, const QString& label) {
    return whileOpen(item, [&](const QList<Row>& rows, const Menu& menu) {
        for (const Row& row : rows)
            if (row.label == label)
                return menu.event(row.id, QStringLiteral("clicked"));
        return false;
    });
}

} // namespace kvip::e2e::kwin::tray
