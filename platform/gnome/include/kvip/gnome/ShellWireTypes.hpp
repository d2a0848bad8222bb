#pragma once

// The structures of the extension's interface as QtDBus carries them: a pointer sample (dddu)
// and a running application (sau). The program's proxy uses them; they are registered with
// QtDBus by registerShellWireTypes().

#include "kvip/gnome/ShellSamples.hpp"

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>

namespace kvip::gnome {

// (desktop-file ID without ".desktop", process IDs) of an application with a window.
struct ShellRunningApp {
    QString id;
    QList<uint> pids;
    bool operator==(const ShellRunningApp&) const = default;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ShellSample& sample);
const QDBusArgument& operator>>(const QDBusArgument& argument, ShellSample& sample);
QDBusArgument& operator<<(QDBusArgument& argument, const ShellRunningApp& app);
const QDBusArgument& operator>>(const QDBusArgument& argument, ShellRunningApp& app);

// Makes both, and lists of them, known to QtDBus; safe to call again.
void registerShellWireTypes();

} // namespace kvip::gnome

Q_DECLARE_METATYPE(kvip::gnome::ShellSample)
Q_DECLARE_METATYPE(kvip::gnome::ShellRunningApp)
