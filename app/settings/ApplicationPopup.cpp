// The application pop-up of the Actions and Ignore tabs: a first item, the offered
// applications with their icons, the current value when it is not offered, and "Andet…".

#include "controls/CallbackPopup.hpp"
#include "settings/SettingsController.hpp"
#include "settings/SettingsFormat.hpp"
#include "settings/SettingsWindow.hpp"

#include <QVariant>
#include <algorithm>

namespace kvip {

namespace {

const QString placeholderItem = QStringLiteral("__placeholder__");
const QString otherItem = QStringLiteral("__other__");

} // namespace

CallbackPopup*
SettingsController::applicationPopup(const std::optional<std::string>& selected, bool includeNone,
                                     std::function<void(std::optional<std::string>)> selection) {
    QPointer<SettingsController> self(this);
    // Filled in below, once the title that shows `selected` is known.
    auto selectedTitle = std::make_shared<QString>();

    auto* popup =
        new CallbackPopup([self, selected, selectedTitle, selection](CallbackPopup& popup) {
            if (!self) {
                return;
            }
            const QVariant chosen = popup.currentData(Qt::UserRole);
            if (chosen.toString() == otherItem) {
                self->catalog_.chooseOther(self->window_,
                                           [self, selection](std::optional<std::string> bundleID) {
                                               if (bundleID) {
                                                   selection(bundleID);
                                               }
                                               if (self) {
                                                   self->render();
                                               }
                                           });
                // While the file dialog is up, the pop-up shows the current value again.
                const int shown = selected ? popup.findText(*selectedTitle) : 0;
                popup.setCurrentIndex(std::max(shown, 0));
                return;
            }
            if (chosen.toString() == placeholderItem) {
                return;
            }
            selection(chosen.isValid() ? std::optional<std::string>(chosen.toString().toStdString())
                                       : std::nullopt);
        });
    popup->setIconSize(QSize(18, 18));

    if (includeNone) {
        popup->addItem(QStringLiteral("Ingen"));
    } else {
        popup->addItem(QStringLiteral("+ Tilføj app…"), placeholderItem);
    }
    popup->setCurrentIndex(0);

    const std::vector<std::string>& ignored = store_.ignoredBundleIDs();
    bool selectedOffered = false;
    for (const InstalledApp& app : catalog_.selectableApps()) {
        if (!includeNone &&
            std::find(ignored.begin(), ignored.end(), app.bundleID) != ignored.end()) {
            continue;
        }
        popup->addItem(services_.workspace->iconForFile(app.url), fromUtf8(app.name),
                       QString::fromStdString(app.bundleID));
        if (selected == app.bundleID) {
            popup->setCurrentIndex(popup->count() - 1);
            *selectedTitle = fromUtf8(app.name);
            selectedOffered = true;
        }
    }
    if (selected && !selectedOffered) {
        const std::optional<InstalledApp> known = catalog_.app(*selected);
        *selectedTitle = known ? fromUtf8(known->name)
                               : fromUtf8(*selected) + QStringLiteral(" (ikke installeret)");
        popup->addItem(*selectedTitle, QString::fromStdString(*selected));
        popup->setCurrentIndex(popup->count() - 1);
    }
    popup->insertSeparator(popup->count());
    popup->addItem(QStringLiteral("Andet…"), otherItem);
    return popup;
}

} // namespace kvip
