/*
 * Fills application pop-ups in two stages. make gives a new pop-up its first item, the current
 * value and "Andet…"; the full list from the catalogue follows through the offer callback when the
 * pop-up asks for it. Both stages read a short-lived catalogue listing, shared by pop-ups built in
 * one go. A pick goes to the caller's `selection`, except "Andet…", which opens the catalogue's
 * dialog and emits rebuildRequested once that has answered.
 */
#include "settings/ApplicationPopups.hpp"

#include "lifetime/BoundTo.hpp"
#include "settings/SettingsFormat.hpp"

#include <QVariant>
#include <algorithm>
#include <unordered_set>

namespace kvip {

namespace {

// Item data that marks the two entries that are not applications; an application's item holds its
// ID, and "Ingen" holds nothing.
const QString placeholderItem = QStringLiteral("__placeholder__");
const QString otherItem = QStringLiteral("__other__");

} // namespace

ApplicationPopups::ApplicationPopups(const AppStore& store, AppCatalog& catalog,
                                     Workspace& workspace, QWidget& window, QObject* parent)
    : QObject(parent), store_(store), catalog_(catalog), workspace_(workspace), window_(window) {}

const ApplicationPopups::Offer& ApplicationPopups::currentOffer() {
    if (!offer_) {
        Offer offer;
        offer.apps = catalog_.selectableApps();
        // byID maps an ID to its position in apps, so that make finds the current value without
        // searching the list. emplace keeps the first of two entries with the same ID.
        for (std::size_t i = 0; i < offer.apps.size(); ++i) {
            offer.byID.emplace(offer.apps[i].appID, i);
        }
        offer_ = std::move(offer);
        // The listing lasts until control returns to the event loop: a tab that makes twenty
        // pop-ups in one go reads the catalogue once, and a pop-up opened later reads it afresh.
        // The reference returned must not be kept beyond that.
        QMetaObject::invokeMethod(this, [this] { offer_.reset(); }, Qt::QueuedConnection);
    }
    return *offer_;
}

ApplicationPopup*
ApplicationPopups::make(const std::optional<std::string>& selected, bool includeNone,
                        std::function<void(std::optional<std::string>)> selection) {
    // The title that shows `selected`, for putting the pop-up back on it.
    auto selectedTitle = std::make_shared<QString>();

    const auto addFirstItem = [includeNone](CallbackPopup& popup) {
        if (includeNone) {
            popup.addItem(QStringLiteral("Ingen"));
        } else {
            popup.addItem(QStringLiteral("+ Tilføj app…"), placeholderItem);
        }
        // Makes the first item current; code that adds the current value afterwards moves the
        // selection on to it.
        popup.setCurrentIndex(0);
    };
    const auto addOther = [](CallbackPopup& popup) {
        popup.insertSeparator(popup.count());
        popup.addItem(QStringLiteral("Andet…"), otherItem);
    };
    // The current value when no offered application has it: the catalogue's name for it, or
    // its ID marked as missing.
    const auto addNotOffered = [this, selected, selectedTitle](CallbackPopup& popup,
                                                               const QIcon& icon) {
        // `selected` must hold a value here; both callers test it first.
        const std::optional<InstalledApp> known = catalog_.app(*selected);
        *selectedTitle = known ? fromUtf8(known->name)
                               : fromUtf8(*selected) + QStringLiteral(" (ikke installeret)");
        popup.addItem(icon, *selectedTitle, QString::fromStdString(*selected));
        popup.setCurrentIndex(popup.count() - 1);
    };

    const auto offer = [this, selected, includeNone, selectedTitle, addFirstItem, addOther,
                        addNotOffered](CallbackPopup& popup) {
        addFirstItem(popup);
        std::unordered_set<std::string> ignored;
        if (!includeNone) {
            ignored.insert(store_.ignoredAppIDs().begin(), store_.ignoredAppIDs().end());
        }
        bool selectedOffered = false;
        for (const InstalledApp& app : currentOffer().apps) {
            if (ignored.contains(app.appID)) {
                continue;
            }
            popup.addItem(workspace_.iconForFile(app.url), fromUtf8(app.name),
                          QString::fromStdString(app.appID));
            // An empty `selected` equals no ID, so the first item then stays current.
            if (selected == app.appID) {
                popup.setCurrentIndex(popup.count() - 1);
                *selectedTitle = fromUtf8(app.name);
                selectedOffered = true;
            }
        }
        if (selected && !selectedOffered) {
            addNotOffered(popup, QIcon());
        }
        addOther(popup);
    };

    auto* popup = new ApplicationPopup(
        boundTo(this,
                [this, selected, selectedTitle, selection](CallbackPopup& popup) {
                    const QVariant chosen = popup.currentData(Qt::UserRole);
                    if (chosen.toString() == otherItem) {
                        auto rebuild = boundTo(this, [this] { emit rebuildRequested(); });
                        catalog_.chooseOther(
                            &window_, [selection, rebuild](std::optional<std::string> appID) {
                                // Without an ID nothing is passed on, since `selection` would take
                                // none for "Ingen"; the rebuild is asked for either way.
                                if (appID) {
                                    selection(appID);
                                }
                                rebuild();
                            });
                        // While the file dialog is up, the pop-up shows the current value
                        // again.
                        const int shown = selected ? popup.findText(*selectedTitle) : 0;
                        // findText gives -1 for a title it does not find; the first item is shown
                        // then.
                        popup.setCurrentIndex(std::max(shown, 0));
                        return;
                    }
                    if (chosen.toString() == placeholderItem) {
                        return;
                    }
                    // "Ingen" is added without data, so its variant is invalid and is reported as
                    // none.
                    selection(chosen.isValid()
                                  ? std::optional<std::string>(chosen.toString().toStdString())
                                  : std::nullopt);
                }),
        boundTo(this, offer));
    popup->setIconSize(QSize(18, 18));

    // Until opened: the first item, the current value with the title and icon it has in the
    // offer, "Andet…".
    addFirstItem(*popup);
    if (selected) {
        const Offer& offered = currentOffer();
        const auto found = offered.byID.find(*selected);
        const std::vector<std::string>& ignored = store_.ignoredAppIDs();
        // An ignored application counts as not offered even if the catalogue lists it, because the
        // full list skips it as well. The pop-up thus shows the same title before and after it is
        // opened.
        const bool leftOut =
            !includeNone && std::find(ignored.begin(), ignored.end(), *selected) != ignored.end();
        if (found != offered.byID.end() && !leftOut) {
            const InstalledApp& app = offered.apps[found->second];
            *selectedTitle = fromUtf8(app.name);
            popup->addItem(workspace_.iconForFile(app.url), *selectedTitle,
                           QString::fromStdString(app.appID));
            popup->setCurrentIndex(popup->count() - 1);
        } else {
            addNotOffered(*popup, QIcon());
        }
    }
    addOther(*popup);
    return popup;
}

} // namespace kvip
