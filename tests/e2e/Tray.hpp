#pragma once

#include "Desktop.hpp"

namespace kvip::e2e::tray {

// The program's icon in the session's XEmbed tray, once embedded.
std::optional<Window> icon(qint64 kvipPid);
// Opens the tray menu with a click on the icon; returns the menu's window.
std::optional<Window> openMenu(qint64 kvipPid);
// Flips the detector switch in the menu's header; true once the menu has closed after it.
bool toggleDetector(qint64 kvipPid);
// Chooses "Søg efter opdateringer…" in the menu.
bool chooseUpdateCheck(qint64 kvipPid);

} // namespace kvip::e2e::tray
