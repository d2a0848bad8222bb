#pragma once

#include "kvip/platform/StatusPanel.hpp"
#include "status/StatusMenus.hpp"

#include <string>
#include <vector>

namespace kvip {

// The third rendering of the tray menu: rows for a panel the desktop draws itself (GNOME
// Shell), with the same header, switch, action rows and commands as the plain menu. The
// action rows are read-only and dimmed while the detector is off.
std::vector<StatusPanelRow> panelMenuRows(const StatusMenuModel& model);

// Runs the command behind a chosen row's id; ids of read-only rows do nothing.
void activatePanelRow(const std::string& id, const StatusMenuModel& model,
                      const StatusMenuCommands& commands);

} // namespace kvip
