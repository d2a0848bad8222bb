#pragma once

#include "kvip/platform/StatusPanel.hpp"

#include <QString>

namespace kvip::gnome {

// The menu as the extension's SetStatusMenu takes it: a JSON array of rows.
QString statusMenuJson(const std::vector<StatusPanelRow>& rows);

} // namespace kvip::gnome
