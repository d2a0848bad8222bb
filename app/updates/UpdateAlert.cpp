/*
 * Builds the Danish texts for the outcomes of an update check and shows one of them in a message
 * box. The builders only fill in an UpdateAlert and open no window. Button order links the two
 * halves: presentAlertModally returns a position in the alert's button list, and the caller acts
 * on that number.
 */
#include "updates/UpdateAlert.hpp"

#include <QMessageBox>
#include <QPushButton>

namespace kvip {

UpdateAlert UpdateAlert::failure(const QString& host) {
    return {QStringLiteral("Kunne ikke søge efter opdateringer"),
            host + QStringLiteral(" kunne ikke nås eller svarede ikke med gyldige "
                                  "versionsoplysninger. Prøv igen senere."),
            {QStringLiteral("OK")}};
}

UpdateAlert UpdateAlert::upToDate(const QString& installedVersion) {
    return {QStringLiteral("Kvip AI er opdateret"),
            QStringLiteral("Du har den nyeste version: ") + installedVersion + QStringLiteral("."),
            {QStringLiteral("OK")}};
}

UpdateAlert UpdateAlert::release(const AppRelease& release, const QString& installedVersion,
                                 const QString& host) {
    return {QStringLiteral("Kvip AI ") + QString::fromStdString(release.version) +
                QStringLiteral(" er klar"),
            QStringLiteral("Du har version ") + installedVersion + QStringLiteral(".\n\n") +
                QString::fromStdString(release.notes) +
                QStringLiteral("\n\nHent den nye version fra ") + host +
                QStringLiteral(". Afslut Kvip AI, og installér den nye version. Dine indstillinger "
                               "bevares."),
            {QStringLiteral("Åbn downloadsiden"), QStringLiteral("Senere")}};
}

int presentAlertModally(const UpdateAlert& alert) {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Kvip AI"));
    box.setIcon(QMessageBox::Information);
    box.setText(alert.text);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton*> buttons;
    for (const auto& title : alert.buttons) {
        // With two buttons the lone reject button is also the one Escape presses, so Escape on a
        // release alert returns 1.
        const auto role = buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        buttons.append(box.addButton(title, role));
    }
    if (!buttons.isEmpty()) {
        box.setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    }
    // Set before show, since a change on a visible window takes effect only after it is hidden and
    // shown again.
    box.setWindowModality(Qt::ApplicationModal);
    // A tray program has no window in front: bring the alert up itself.
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    // Looked up in the list built above because the box arranges its buttons by role. A null
    // button is not in the list and gives -1.
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

} // namespace kvip
