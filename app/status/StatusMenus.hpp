#pragma once

// The two renderings of the tray menu drawn by Qt (a third, for a panel the desktop draws, is in
// StatusPanelMenu.hpp).

#include "status/StatusMenuModel.hpp"

#include <functional>

class QMenu;

namespace kvip {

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
// Brings both menus, filled from `before`, up to `after`, which has the same lines around its
// rows: rows that changed, or were added or removed, are made again, the others stay (moved
// up or down by the rows added or removed before them).
void refillRows(QMenu& plainMenu, QMenu& popupMenu, const StatusMenuModel& before,
                const StatusMenuModel& after);

} // namespace kvip
