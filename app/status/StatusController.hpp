#pragma once

#include "catalog/AppCatalog.hpp"
#include "kvip/platform/KeyboardLayout.hpp"
#include "kvip/platform/StatusPanel.hpp"
#include "kvip/platform/SystemLog.hpp"
#include "kvip/platform/SystemTrayProbe.hpp"
#include "kvip/platform/Workspace.hpp"
#include "status/PlainTrayMenu.hpp"
#include "status/PopupTrayMenu.hpp"
#include "status/StatusMenuModel.hpp"
#include "store/AppStore.hpp"

#include <QIcon>
#include <QObject>
#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace kvip {

class TrayHost;

// The tray item: icon with its star, tooltip and menu, shown through the desktop's system tray,
// or where the desktop draws the status item itself (the GNOME Shell panel), the same icon and
// menu there instead. Its menus are drawn from one list of rows, and a row chosen in any of them
// is run here.
class StatusController : public QObject {
    Q_OBJECT
public:
    // The menu shows icons from `workspace` and letters in `layout`; `log` and `trayProbe` (none
    // when the platform cannot tell) go to the tray host. With a `panel` no tray is used.
    StatusController(AppStore& store, AppCatalog& catalog, Workspace& workspace,
                     KeyboardLayout& layout, SystemLog& log, const SystemTrayProbe* trayProbe,
                     StatusPanel* panel = nullptr, QObject* parent = nullptr);
    ~StatusController() override;

    std::function<void()> showSettings;
    std::function<void()> checkUpdates;
    bool checkingUpdates = false;

    void update();

    // What the item shows, readable without a tray host.
    QIcon icon() const { return icon_; }
    QString toolTip() const { return toolTip_; }
    // The right-click menu of plain actions, and the popup with the rich rows (left click).
    QMenu* contextMenu() const { return &plainMenu_.menu(); }
    QMenu* popupMenu() const { return &popupMenu_.menu(); }
    bool tracking() const { return tracking_; }
    // None until a tray host is ready.
    QSystemTrayIcon* trayIcon() const { return tray_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeTrayIcon();
    void redrawIcon();
    void rebuildMenus();
    // Runs the command of a row chosen in any of the menus.
    void choose(const StatusRow& row);
    TrayMenu::Choose chooser(); // choose(), for as long as the controller lives
    void menuOpened();
    void menuClosed();

    AppStore& store_;
    AppCatalog& catalog_;
    Workspace& workspace_;
    KeyboardLayout& layout_;
    StatusPanel* panel_;
    PlainTrayMenu plainMenu_;
    PopupTrayMenu popupMenu_;
    TrayHost* host_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QIcon icon_;
    QString toolTip_;
    std::optional<bool> starActive_; // the state the icon was drawn for
    bool tracking_ = false;
    std::optional<StatusMenuModel> shown_; // what the menus were made from
};

} // namespace kvip
