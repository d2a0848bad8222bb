#pragma once

#include "kvip/core/StatusMenu.hpp"
#include "kvip/platform/StatusPanel.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace kvip {

// The third rendering of the status menu: rows for a panel the desktop draws itself (GNOME
// Shell). The panel names the rows that can be chosen by their IDs ("enabled", "settings",
// "updates", "quit"; an action row "action:" and its place), and reports a choice by that name.
std::vector<StatusPanelRow> panelMenuRows(const StatusMenu& menu);

// The row of `menu` that the panel reports as `name`; none for read-only rows and unknown names.
std::optional<StatusRow> panelRowNamed(const StatusMenu& menu, std::string_view name);

} // namespace kvip
