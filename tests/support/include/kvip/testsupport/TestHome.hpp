#pragma once

#include <QByteArray>
#include <QString>

namespace kvip::testing {

// Points HOME at a folder of this run's own (removed at exit), with the XDG folders left at
// their defaults under it and one application entry `fileName` holding what `entry` writes for
// that folder; returns the folder. For a BeforeApplication step: GLib reads the environment once.
QString homeWithApplicationEntry(const QString& fileName, QByteArray (*entry)(const QString& home));

} // namespace kvip::testing
