/*
 * Builds the list of applications whose ids the store holds as ignored, and writes changes back to
 * it. view() takes a snapshot of the ids and hands it to a LazyRows column, which calls
 * ignoredRow() for the rows near the visible part. The pop-up and the remove buttons lead to add()
 * and remove(), which change a copy of the stored list, save it and then emit rebuildRequested().
 * No widget is edited in place: the next view() shows the new list.
 */
#include "settings/IgnoredTab.hpp"

#include "controls/CallbackButton.hpp"
#include "controls/DashedAppIcon.hpp"
#include "controls/Group.hpp"
#include "controls/Label.hpp"
#include "controls/Scrolling.hpp"
#include "lifetime/BoundTo.hpp"
#include "settings/LazyRows.hpp"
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
    const std::vector<std::string> ignored = store_.ignoredAppIDs();

    QLabel* header = label(QStringLiteral("Shake ignoreres, når en af disse apps er forrest."), 13,
                           QFont::Normal, TextColor::secondaryLabel);
    header->setFixedWidth(rowWidth);

    // Only the rows near the visible part are made: a long list opens as fast as a short one.
    QWidget* list = nullptr;
    // Stays null for an empty list, where a plain label stands in for the column and has nothing
    // to follow.
    LazyRows* rows = nullptr;
    if (ignored.empty()) {
        list = column({label(QStringLiteral("Ingen apps ignoreres."), 13, QFont::Normal,
                             TextColor::tertiaryLabel)},
                      0, ColumnAlignment::fill);
    } else {
        // The ids are captured by value because rows are also made later, while scrolling; an
        // index must keep meaning the same id for as long as this column lives.
        rows = new LazyRows(
            std::vector<int>(ignored.size(), rowHeight),
            [this, ignored](int index) {
                return ignoredRow(ignored[static_cast<std::size_t>(index)]);
            },
            LazyRows::Lines::none);
        list = rows;
    }
    // Without lines between the rows the content is exactly count times rowHeight: 3 apps give
    // 132, while 6 give 264, more than listMaxHeight.
    QScrollArea* area =
        scrolling(list, rowWidth, listMaxHeight, static_cast<int>(ignored.size()) * rowHeight);
    if (rows) {
        rows->follow(area);
    }

    CallbackPopup* add =
        popups_.make(std::nullopt, false,
                     boundTo(this, [this](std::optional<std::string> appID) { this->add(appID); }));
    add->setAccessibleName(QStringLiteral("Tilføj app til Ignorér"));
    add->setFixedWidth(addWidth);

    QWidget* box = group(column({header, area, separator(), add}, 10), sectionWidth);
    return column({box}, 14);
}

QWidget* IgnoredTab::ignoredRow(const std::string& appID) {
    // An id the catalog does not know still gets a row, with the id as its name and a dashed icon,
    // so that it can be removed.
    const std::optional<InstalledApp> app = catalog_.app(appID);
    const QString name =
        app ? fromUtf8(app->name) : fromUtf8(appID) + QStringLiteral(" (ikke installeret)");

    auto* icon = new QLabel;
    const QIcon image = app ? workspace_.iconForFile(app->url) : dashedAppIcon();
    icon->setPixmap(image.pixmap(iconSize, iconSize));
    icon->setFixedSize(iconSize, iconSize);

    auto* remove = new CallbackButton(QStringLiteral("−"),
                                      boundTo(this, [this, appID] { this->remove(appID); }));
    remove->setAccessibleName(QStringLiteral("Fjern ") +
                              (app ? fromUtf8(app->name) : fromUtf8(appID)) +
                              QStringLiteral(" fra Ignorér"));
    remove->setFixedSize(removeSize, removeSize);

    QLabel* title = label(name, 13, QFont::Normal, TextColor::label);
    QWidget* line = row({icon, title, remove}, 10);
    // The title takes the spare width, which pushes the remove button to the right end of the row.
    fillRoom(line, title);
    line->setMaximumWidth(rowWidth);
    line->setFixedHeight(rowHeight);
    return line;
}

void IgnoredTab::add(const std::optional<std::string>& appID) {
    if (!appID) {
        return;
    }
    std::vector<std::string> ignored = store_.ignoredAppIDs();
    // An id already in the list is left alone: nothing is saved and no rebuild is requested.
    if (std::find(ignored.begin(), ignored.end(), *appID) != ignored.end()) {
        return;
    }
    ignored.push_back(*appID);
    store_.setIgnoredAppIDs(std::move(ignored));
    emit rebuildRequested();
}

void IgnoredTab::remove(const std::string& appID) {
    std::vector<std::string> kept = store_.ignoredAppIDs();
    // Erases every entry equal to the id; an id that is not in the list leaves it unchanged.
    kept.erase(std::remove(kept.begin(), kept.end(), appID), kept.end());
    store_.setIgnoredAppIDs(std::move(kept));
    emit rebuildRequested();
}

} // namespace kvip
