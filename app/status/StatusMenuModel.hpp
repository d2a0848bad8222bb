#pragma once

#include "catalog/AppCatalog.hpp"
#include "kvip/platform/KeyboardLayout.hpp"
#include "kvip/platform/Workspace.hpp"
#include "store/AppStore.hpp"

#include <QIcon>
#include <QString>
#include <string>
#include <vector>

namespace kvip {

// What the tray menu shows, gathered once and drawn twice: as plain actions (the menu a
// StatusNotifierItem host exports) and as the Qt-drawn popup with its rich rows.
struct StatusMenuModel {
    struct Row {
        QString keyLabel; // "⌥ + kvip"
        QString appName;  // the application's name, "Ingen" or "Ikke installeret"
        QIcon icon;
        std::string iconFile; // whose icon `icon` is; empty for the dashed one
        QString accessibleText() const { return keyLabel + QStringLiteral(" → ") + appName; }
        bool operator==(const Row& other) const {
            return keyLabel == other.keyLabel && appName == other.appName &&
                   iconFile == other.iconFile;
        }
    };

    bool enabled = true;
    bool checkingUpdates = false;
    std::vector<Row> rows;

    bool operator==(const StatusMenuModel&) const = default;
    // The same lines around the rows: only rows may differ.
    bool sameLines(const StatusMenuModel& other) const {
        return enabled == other.enabled && checkingUpdates == other.checkingUpdates;
    }

    QString stateText() const;
    QString updateText() const;

    static StatusMenuModel make(const AppStore& store, const AppCatalog& catalog,
                                Workspace& workspace, KeyboardLayout& layout, bool checkingUpdates);
};

} // namespace kvip
