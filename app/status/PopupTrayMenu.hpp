#pragma once

#include "status/TrayMenu.hpp"

namespace kvip {

// The status menu drawn by the program (the tray's left-click popup): the head's headings and
// switch in one drawn header, and each action row with its key label, the application's icon and
// its name, dimmed while the detector is off.
class PopupTrayMenu : public TrayMenu {
public:
    using TrayMenu::TrayMenu;

protected:
    void addHead(const std::vector<StatusRow>& head) override;
    void addActionRow(const StatusRow& row, const StatusMenuModel& model, QAction* before) override;

private:
    void place(QWidget& header, const StatusRow& row);
};

} // namespace kvip
