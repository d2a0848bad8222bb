#pragma once

#include "status/TrayMenu.hpp"

namespace kvip {

// The status menu as lines of text and icons, the form a StatusNotifierItem host exports (the
// tray's right-click menu): each row one line, and a changed action row changed in place.
class PlainTrayMenu : public TrayMenu {
public:
    using TrayMenu::TrayMenu;

protected:
    void addActionRow(const StatusRow& row, const StatusMenuModel& model, QAction* before) override;
    void changeActionRow(QAction* drawn, QAction* next, const StatusRow& row,
                         const StatusMenuModel& model) override;
};

} // namespace kvip
