#include "settings/IgnoredTab.hpp"

#include "controls/CallbackButton.hpp"
#include "controls/DashedAppIcon.hpp"
#include "controls/Group.hpp"
#include "controls/Label.hpp"
#include "controls/Scrolling.hpp"
#include "lifetime/BoundTo.hpp"
#include "settings/RowsAndColumns.hpp"
#include "settings/SettingsFormat.hpp"

#include <QLabel>
#include <algorithm>

namespace kvip {

namespace {

constexpr int rowHeight = 44;
constexpr int iconSize = 24;
constexpr int removeSize = 24;
constexpr int listMaxHeight = 236;
constexpr int addWidth = 190;

} // namespace

IgnoredTab::IgnoredTab(AppStore& store, AppCatalog& catalog, ApplicationPopups& popups,
                       Workspace& workspace, QObject* parent)
    : SettingsTab(parent), store_(store), catalog_(catalog), popups_(popups),
      workspace_(workspace) {}

QWidget* IgnoredTab::view() {
    const std::vector<std::string> ignored = store_.ignoredBundleIDs();

    QLabel* header = label(QStringLiteral("Shake ignoreres, når en af disse apps er forrest."), 13,
                           QFont::Normal, TextColor::secondaryLabel);
    header->setFixedWidth(rowWidth);

    QWidget* list = column({}, 0, ColumnAlignment::fill);
    for (const std::string& bundleID : ignored) {
        append(list, ignoredRow(bundleID));
    }
    if (ignored.empty()) {
        append(list, label(QStringLiteral("Ingen apps ignoreres."), 13, QFont::Normal,
                           TextColor::tertiaryLabel));
    }
    QScrollArea* area =
        scrolling(list, rowWidth, listMaxHeight, static_cast<int>(ignored.size()) * rowHeight);

    CallbackPopup* add = popups_.make(
        std::nullopt, false,
        boundTo(this, [this](std::optional<std::string> bundleID) { this->add(bundleID); }));
    add->setAccessibleName(QStringLiteral("Tilføj app til Ignorér"));
    add->setFixedWidth(addWidth);

    QWidget* box = group(column({header, area, separator(), add}, 10), sectionWidth);
    return column({box}, 14);
}

QWidget* IgnoredTab::ignoredRow(const std::string& bundleID) {
    const std::optional<InstalledApp> app = catalog_.app(bundleID);
    const QString name =
        app ? fromUtf8(app->name) : fromUtf8(bundleID) + QStringLiteral(" (ikke installeret)");

    auto* icon = new QLabel;
    const QIcon image = app ? workspace_.iconForFile(app->url) : dashedAppIcon();
    icon->setPixmap(image.pixmap(iconSize, iconSize));
    icon->setFixedSize(iconSize, iconSize);

    auto* remove = new CallbackButton(QStringLiteral("−"),
                                      boundTo(this, [this, bundleID] { this->remove(bundleID); }));
    remove->setAccessibleName(QStringLiteral("Fjern ") +
                              (app ? fromUtf8(app->name) : fromUtf8(bundleID)) +
                              QStringLiteral(" fra Ignorér"));
    remove->setFixedSize(removeSize, removeSize);

    QLabel* title = label(name, 13, QFont::Normal, TextColor::label);
    QWidget* line = row({icon, title, remove}, 10);
    fillRoom(line, title);
    line->setMaximumWidth(rowWidth);
    line->setFixedHeight(rowHeight);
    return line;
}

void IgnoredTab::add(const std::optional<std::string>& bundleID) {
    if (!bundleID) {
        return;
    }
    std::vector<std::string> ignored = store_.ignoredBundleIDs();
    if (std::find(ignored.begin(), ignored.end(), *bundleID) != ignored.end()) {
        return;
    }
    ignored.push_back(*bundleID);
    store_.setIgnoredBundleIDs(std::move(ignored));
    emit rebuildRequested();
}

void IgnoredTab::remove(const std::string& bundleID) {
    std::vector<std::string> kept = store_.ignoredBundleIDs();
    kept.erase(std::remove(kept.begin(), kept.end(), bundleID), kept.end());
    store_.setIgnoredBundleIDs(std::move(kept));
    emit rebuildRequested();
}

} // namespace kvip
