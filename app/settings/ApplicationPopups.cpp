#include "settings/ApplicationPopups.hpp"

#include "lifetime/BoundTo.hpp"
#include "settings/SettingsFormat.hpp"

#include <QVariant>
#include <algorithm>

namespace kvip {

namespace {

const QString placeholderItem = QStringLiteral("__placeholder__");
const QString otherItem = QStringLiteral("__other__");

} // namespace

ApplicationPopups::ApplicationPopups(const AppStore& store, AppCatalog& catalog,
                                     Workspace& workspace, QWidget& window, QObject* parent)
    : QObject(parent), store_(store), catalog_(catalog), workspace_(workspace), window_(window) {}

CallbackPopup* ApplicationPopups::make(const std::optional<std::string>& selected, bool includeNone,
                                       std::function<void(std::optional<std::string>)> selection) {
    // Filled in below, once the title that shows `selected` is known.
    auto selectedTitle = std::make_shared<QString>();

    auto* popup = new CallbackPopup(
        boundTo(this, [this, selected, selectedTitle, selection](CallbackPopup& popup) {
            const QVariant chosen = popup.currentData(Qt::UserRole);
            if (chosen.toString() == otherItem) {
                auto rebuild = boundTo(this, [this] { emit rebuildRequested(); });
                catalog_.chooseOther(&window_,
                                     [selection, rebuild](std::optional<std::string> bundleID) {
                                         if (bundleID) {
                                             selection(bundleID);
                                         }
                                         rebuild();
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
        }));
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
        popup->addItem(workspace_.iconForFile(app.url), fromUtf8(app.name),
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
