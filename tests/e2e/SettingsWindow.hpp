#pragma once

#include "Desktop.hpp"

namespace kvip::e2e::settingsWindow {

enum class Tab { general = 0, actions = 1, ignored = 2 };
enum class Preset { low = 0, medium = 1, high = 2 };

// The visible settings window of the program ("Kvip AI").
std::optional<Window> find(qint64 kvipPid);
// Closes it as the window manager's close button does; true once it is gone.
bool close(qint64 kvipPid);
bool selectTab(qint64 kvipPid, Tab tab);
// On the General tab: the sensitivity preset.
bool choosePreset(qint64 kvipPid, Preset preset);
// On the Actions tab with no actions yet: "+ Tilføj handling".
bool addAction(qint64 kvipPid);

} // namespace kvip::e2e::settingsWindow
