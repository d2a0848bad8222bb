#pragma once

#include "catalog/AppCatalog.hpp"
#include "kvip/core/StatusMenu.hpp"
#include "kvip/platform/KeyboardLayout.hpp"
#include "kvip/platform/Workspace.hpp"
#include "store/AppStore.hpp"

#include <QIcon>
#include <vector>

namespace kvip {

// What the status menu shows, gathered once for all its renderings, with the icons that those
// drawn by Qt show beside the action rows.
struct StatusMenuModel {
    StatusMenu menu;
    std::vector<QIcon> icons; // one per action row

    // The icons follow the rows' icon files.
    bool operator==(const StatusMenuModel& other) const { return menu == other.menu; }

    static StatusMenuModel make(const AppStore& store, const AppCatalog& catalog,
                                Workspace& workspace, KeyboardLayout& layout, bool checkingUpdates);
};

} // namespace kvip
