/*
 * Shows a warning box over the given window and returns at once, leaving the box to delete itself.
 */
#include "shell/ExtensionMissingNotice.hpp"

#include <QMessageBox>

namespace kvip {

void showExtensionMissingNotice(QWidget* window) {
    // On the heap because the box outlives this call; a local one would vanish on return.
    auto* notice = new QMessageBox(window);
    notice->setObjectName(QStringLiteral("extensionMissingNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setIcon(QMessageBox::Warning);
    notice->setWindowTitle(QStringLiteral("Kvip AI mangler sin GNOME-udvidelse"));
    notice->setText(QStringLiteral("Kvip AI kræver GNOME Shell-udvidelsen “Kvip AI” "
                                   "(kvip-ai@kvip.dk)."));
    notice->setInformativeText(QStringLiteral(
        "Under Wayland kan et program ikke selv se markøren eller de andre programmers vinduer, "
        "så Kvip AI får dem gennem udvidelsen. Indtil den er slået til, genkendes ingen kvip.\n\n"
        "Installér og slå den til med kommandoen kvip-ai --install-gnome-extension, eller slå "
        "den til i programmet Udvidelser. Log derefter ud og ind igen."));
    notice->setStandardButtons(QMessageBox::Ok);
    // open() blocks input to the parent window but doesn't wait for an answer, unlike exec(), so
    // start-up can go on.
    notice->open();
}

} // namespace kvip
