#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvip {

// One row of a status menu that the desktop draws itself.
struct StatusPanelRow {
    enum class Kind : std::uint8_t { header, toggle, item, separator };
    Kind kind = Kind::item;
    std::string id{};     // what onActivated reports (toggles and items)
    std::string label{};  // shown text (all but separators)
    bool checked = false; // toggles
    bool enabled = true;  // items
    std::string accel{};  // items: the shortcut shown beside it, or empty
    bool operator==(const StatusPanelRow&) const = default;
};

// A status item that the desktop's own panel draws (a button with the program's icon and a
// menu built from rows), for desktops without a system tray (GNOME).
class StatusPanel {
public:
    virtual ~StatusPanel() = default;
    virtual void setIcon(const QImage& image) = 0;
    // Replaces the whole menu.
    virtual void setMenu(const std::vector<StatusPanelRow>& rows) = 0;
    // Called on the main thread with the row's id when the user chooses a toggle or an item.
    std::function<void(const std::string& id)> onActivated;
};

} // namespace kvip
