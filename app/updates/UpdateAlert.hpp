#pragma once

#include "kvip/core/AppRelease.hpp"

#include <QString>
#include <QStringList>

namespace kvip {

// What one alert of the update check says. The first button is the default one.
struct UpdateAlert {
    QString text;
    QString informativeText;
    QStringList buttons;
    bool operator==(const UpdateAlert&) const = default;

    static UpdateAlert failure(const QString& host);
    static UpdateAlert upToDate(const QString& installedVersion);
    // Its first button opens the download page.
    static UpdateAlert release(const AppRelease& release, const QString& installedVersion,
                               const QString& host);
};

// Shows the alert application-modally in front of everything and waits for the user. Returns
// the index of the button pressed, or -1 when the alert was closed otherwise.
int presentAlertModally(const UpdateAlert& alert);

} // namespace kvip
