// The Ignore tab: the applications during which shakes are ignored, each with its icon, name
// and a remove button, and a pop-up that adds one.

#include "controls/CallbackButton.hpp"
#include "controls/CallbackPopup.hpp"
#include "controls/DashedAppIcon.hpp"
#include "controls/Group.hpp"
#include "controls/Label.hpp"
#include "controls/Scrolling.hpp"
#include "settings/RowsAndColumns.hpp"
#include "settings/SettingsController.hpp"
#include "settings/SettingsFormat.hpp"

#include <QLabel>
#include <algorithm>

namespace kvip {

namespace {

constexpr int rowHeight = 44;
constexpr int rowWidth = 564;
constexpr int iconSize = 24;

} // namespace

QWidget* SettingsController::ignoredView() {
    QPointer<SettingsController> self(this);
    const std::vector<std::string> ignored = store_.ignoredBundleIDs();

    QLabel* header = label(QStringLiteral("Shake ignoreres, når en af disse apps er forrest."), 13,
                           QFont::Normal, TextColor::secondaryLabel);
    header->setFixedWidth(rowWidth);

    QWidget* list = column({}, 0, ColumnAlignment::fill);
    for (const std::string& bundleID : ignored) {
        const std::optional<InstalledApp> app = catalog_.app(bundleID);
        const QString name =
            app ? fromUtf8(app->name) : fromUtf8(bundleID) + QStringLiteral(" (ikke installeret)");

        auto* icon = new QLabel;
        const QIcon image = app ? services_.workspace->iconForFile(app->url) : dashedAppIcon();
        icon->setPixmap(image.pixmap(iconSize, iconSize));
        icon->setFixedSize(iconSize, iconSize);

        auto* remove = new CallbackButton(QStringLiteral("−"), [self, bundleID] {
            if (!self) {
                return;
            }
            std::vector<std::string> kept = self->store_.ignoredBundleIDs();
            kept.erase(std::remove(kept.begin(), kept.end(), bundleID), kept.end());
            self->store_.setIgnoredBundleIDs(std::move(kept));
            self->render();
        });
        remove->setAccessibleName(QStringLiteral("Fjern ") +
                                  (app ? fromUtf8(app->name) : fromUtf8(bundleID)) +
                                  QStringLiteral(" fra Ignorér"));
        remove->setFixedSize(24, 24);

        QLabel* title = label(name, 13, QFont::Normal, TextColor::label);
        QWidget* line = row({icon, title, remove}, 10);
        fillRoom(line, title);
        line->setMaximumWidth(rowWidth);
        line->setFixedHeight(rowHeight);
        append(list, line);
    }
    if (ignored.empty()) {
        append(list, label(QStringLiteral("Ingen apps ignoreres."), 13, QFont::Normal,
                           TextColor::tertiaryLabel));
    }
    QScrollArea* area =
        scrolling(list, rowWidth, 236, static_cast<int>(ignored.size()) * rowHeight);

    CallbackPopup* add =
        applicationPopup(std::nullopt, false, [self](std::optional<std::string> bundleID) {
            if (!self || !bundleID) {
                return;
            }
            std::vector<std::string> ignored = self->store_.ignoredBundleIDs();
            if (std::find(ignored.begin(), ignored.end(), *bundleID) != ignored.end()) {
                return;
            }
            ignored.push_back(*bundleID);
            self->store_.setIgnoredBundleIDs(std::move(ignored));
            self->render();
        });
    add->setAccessibleName(QStringLiteral("Tilføj app til Ignorér"));
    add->setFixedWidth(190);

    QWidget* box = group(column({header, area, separator(), add}, 10), 592);
    return column({box}, 14);
}

} // namespace kvip
