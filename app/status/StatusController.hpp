#pragma once

#include "catalog/AppCatalog.hpp"
#include "status/StatusMenus.hpp"
#include "store/AppStore.hpp"

#include <QIcon>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace kvip {

class TrayHost;

// The tray item: icon with its star, tooltip and menu. Where the desktop draws the status item
// itself (the GNOME Shell panel), the same icon and menu go there instead of a tray.
class StatusController : public QObject {
    Q_OBJECT
public:
    StatusController(AppStore& store, AppCatalog& catalog, const Services& services,
                     QObject* parent = nullptr);
    ~StatusController() override;

    std::function<void()> showSettings;
    std::function<void()> checkUpdates;
    bool checkingUpdates = false;

    void update();

    // What the item shows, readable without a tray host.
    QIcon icon() const { return icon_; }
    QString toolTip() const { return toolTip_; }
    // The right-click menu of plain actions, and the popup with the rich rows (left click).
    QMenu* contextMenu() const { return contextMenu_.get(); }
    QMenu* popupMenu() const { return popupMenu_.get(); }
    bool tracking() const { return tracking_; }
    // None until a tray host is ready.
    QSystemTrayIcon* trayIcon() const { return tray_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeTrayIcon();
    void redrawIcon();
    void rebuildMenus();
    StatusMenuCommands commands();
    void menuOpened();
    void menuClosed();

    AppStore& store_;
    AppCatalog& catalog_;
    Services services_;
    std::unique_ptr<QMenu> contextMenu_;
    std::unique_ptr<QMenu> popupMenu_;
    StatusMenuModel model_; // what the menus show now
    TrayHost* host_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QIcon icon_;
    QString toolTip_;
    std::optional<bool> starActive_; // the state the icon was drawn for
    bool tracking_ = false;
};

} // namespace kvip
