#pragma once

// The program's tray item as a Plasma panel sees it: the item the stand-in watcher holds, and its
// menu over com.canonical.dbusmenu, read and clicked as the panel does.

#include <QString>
#include <QStringList>
#include <optional>

namespace kvip::e2e::kwin::tray {

// The bus name of the newest registered item whose program is still on the bus.
std::optional<QString> item();
// The labels of the item's menu, depth first (separators as "---"); nullopt without a menu.
std::optional<QStringList> menuLabels(const QString& item);
// Clicks the menu row with this label, as the panel does; false when there is none.
bool clickMenuRow(const QString& item, const QString& label);

} // namespace kvip::e2e::kwin::tray
