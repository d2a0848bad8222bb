#pragma once

#include "catalog/AppCatalog.hpp"
#include "pipeline/AppStore.hpp"

#include <QIcon>
#include <QString>
#include <functional>
#include <vector>

class QMenu;

namespace kvip {

// What the tray menu shows, gathered once and drawn twice: as plain actions (the menu a
// StatusNotifierItem host exports) and as the Qt-drawn popup with its rich rows.
struct StatusMenuModel {
    struct Row {
        QString keyLabel; // "⌥ + kvip"
        QString appName;  // the application's name, "Ingen" or "Ikke installeret"
        QIcon icon;
        QString accessibleText() const { return keyLabel + QStringLiteral(" → ") + appName; }
    };

    bool enabled = true;
    bool checkingUpdates = false;
    std::vector<Row> rows;

    QString stateText() const;
    QString updateText() const;

    static StatusMenuModel make(const AppStore& store, const AppCatalog& catalog,
                                const Services& services, bool checkingUpdates);
};

// The commands both renderings offer.
struct StatusMenuCommands {
    std::function<void(bool)> setEnabled;
    std::function<void()> openSettings;
    std::function<void()> checkUpdates;
    std::function<void()> quit;
};

// Fill `menu` (emptied first) with one rendering of the model.
void fillPlainMenu(QMenu& menu, const StatusMenuModel& model, const StatusMenuCommands& commands);
void fillPopupMenu(QMenu& menu, const StatusMenuModel& model, const StatusMenuCommands& commands);

} // namespace kvip
