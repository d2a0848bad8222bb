/*
 * Defines how samples and running apps are laid out on the bus and makes them known to QtDBus.
 * Each pair of operators must write and read the same fields in the same order, since the bus
 * carries no field names.
 */
#include "kvip/gnome/ShellWireTypes.hpp"

#include <QDBusMetaType>

namespace kvip::gnome {

QDBusArgument& operator<<(QDBusArgument& argument, const ShellSample& sample) {
    argument.beginStructure();
    argument << sample.x << sample.y << sample.timeMs << sample.mask;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ShellSample& sample) {
    argument.beginStructure();
    argument >> sample.x >> sample.y >> sample.timeMs >> sample.mask;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const ShellRunningApp& app) {
    argument.beginStructure();
    argument << app.id << app.pids;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ShellRunningApp& app) {
    argument.beginStructure();
    // The id comes before the pids, the order in which ShellWorkspace unpacks the same structure
    // by hand.
    argument >> app.id >> app.pids;
    argument.endStructure();
    return argument;
}

// A list is a type of its own to QtDBus, so registering the element does not cover it.
void registerShellWireTypes() {
    qDBusRegisterMetaType<ShellSample>();
    qDBusRegisterMetaType<QList<ShellSample>>();
    qDBusRegisterMetaType<ShellRunningApp>();
    qDBusRegisterMetaType<QList<ShellRunningApp>>();
}

} // namespace kvip::gnome
