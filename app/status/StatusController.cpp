#include "status/StatusController.hpp"

#include "lifetime/BoundTo.hpp"
#include "status/StatusIcon.hpp"
#include "status/StatusPanelMenu.hpp"
#include "status/TrayHost.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>

namespace kvip {

namespace {
constexpr std::chrono::seconds trayGracePeriod{10};
const QString itemName = QStringLiteral("Kvip AI");
// The icon on a panel the desktop draws (GNOME's top bar), at twice the bar's icon size for
// high-density screens.
constexpr int panelIconPixels = 36;
} // namespace

StatusController::StatusController(AppStore& store, AppCatalog& catalog, Workspace& workspace,
                                   KeyboardLayout& layout, SystemLog& log,
                                   const SystemTrayProbe* trayProbe, StatusPanel* panel,
                                   QObject* parent)
    : QObject(parent), store_(store), catalog_(catalog), workspace_(workspace), layout_(layout),
      panel_(panel), plainMenu_(chooser()), popupMenu_(chooser()) {
    for (QMenu* menu : {contextMenu(), popupMenu()}) {
        menu->setTitle(itemName);
        menu->setAccessibleName(itemName);
        connect(menu, &QMenu::aboutToShow, this, &StatusController::menuOpened);
        connect(menu, &QMenu::aboutToHide, this, &StatusController::menuClosed);
    }
    qApp->installEventFilter(this);

    if (panel_) {
        panel_->onActivated = boundTo(this, [this](const std::string& name) {
            if (!shown_)
                return;
            if (const std::optional<StatusRow> row = panelRowNamed(shown_->menu, name))
                choose(*row);
        });
    } else {
        host_ = new TrayHost(&log, trayProbe, trayGracePeriod, this);
        host_->onReady = [this] { makeTrayIcon(); };
    }
    update();
}

StatusController::~StatusController() {
    if (panel_)
        panel_->onActivated = nullptr;
}

void StatusController::update() {
    const bool enabled = store_.enabled();
    if (starActive_ != enabled) {
        starActive_ = enabled;
        redrawIcon();
    }
    toolTip_ = enabled ? QStringLiteral("Kvip AI · Aktiv") : QStringLiteral("Kvip AI · Slået fra");
    if (tray_)
        tray_->setToolTip(toolTip_);
    // An open menu is left alone; it is brought up to date once it has closed.
    if (!tracking_)
        rebuildMenus();
}

void StatusController::redrawIcon() {
    icon_ = statusIcon(starActive_.value_or(true));
    if (tray_)
        tray_->setIcon(icon_);
    if (panel_)
        panel_->setIcon(icon_.pixmap(panelIconPixels, panelIconPixels).toImage());
}

void StatusController::rebuildMenus() {
    StatusMenuModel model =
        StatusMenuModel::make(store_, catalog_, workspace_, layout_, checkingUpdates);
    // Every change of a setting asks for this: the menus are made again only when what they
    // show has changed, since a long action list makes many rows.
    if (model == shown_) {
        return;
    }
    if (shown_ && shown_->menu.sameHeadAndTail(model.menu)) {
        const ChangedActions change = changedActions(shown_->menu, model.menu);
        plainMenu_.refillActions(*shown_, model, change);
        popupMenu_.refillActions(*shown_, model, change);
    } else {
        plainMenu_.fill(model);
        popupMenu_.fill(model);
    }
    if (panel_)
        panel_->setMenu(panelMenuRows(model.menu));
    shown_ = std::move(model);
}

TrayMenu::Choose StatusController::chooser() {
    return boundTo(this, [this](const StatusRow& row) { choose(row); });
}

void StatusController::choose(const StatusRow& row) {
    if (!row.enabled)
        return;
    switch (row.id) {
    case StatusRow::ID::enabledSwitch:
        store_.setEnabled(!row.checked);
        break;
    case StatusRow::ID::settings:
        if (showSettings)
            showSettings();
        break;
    case StatusRow::ID::updates:
        if (checkUpdates)
            checkUpdates();
        break;
    case StatusRow::ID::quit:
        QCoreApplication::quit();
        break;
    case StatusRow::ID::title:
    case StatusRow::ID::state:
    case StatusRow::ID::separator:
    case StatusRow::ID::action:
        break; // read-only
    }
}

void StatusController::makeTrayIcon() {
    tray_ = new QSystemTrayIcon(icon_, this);
    tray_->setToolTip(toolTip_);
    tray_->setContextMenu(contextMenu());
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    popupMenu()->popup(QCursor::pos());
            });
    tray_->show();
}

void StatusController::menuOpened() {
    tracking_ = true;
}

void StatusController::menuClosed() {
    tracking_ = false;
    // Rebuilt on the next turn of the event loop, never inside the menu's own handling.
    QMetaObject::invokeMethod(this, &StatusController::update, Qt::QueuedConnection);
}

bool StatusController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        // The rows' icons are tinted from the palette: make them again.
        shown_.reset();
        if (!tracking_)
            rebuildMenus();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kvip
