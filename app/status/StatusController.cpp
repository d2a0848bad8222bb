#include "status/StatusController.hpp"

#include "lifetime/BoundTo.hpp"
#include "status/StatusIcon.hpp"
#include "status/StatusMenus.hpp"
#include "status/StatusPanelMenu.hpp"
#include "status/TrayHost.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

namespace kvip {

namespace {
constexpr std::chrono::seconds trayGracePeriod{10};
const QString itemName = QStringLiteral("Kvip AI");
// The arrow on a panel the desktop draws (GNOME's top bar, dark in every theme), at twice the
// bar's icon size for high-density screens.
const QColor panelTint = Qt::white;
constexpr int panelIconPixels = 36;
} // namespace

StatusController::StatusController(AppStore& store, AppCatalog& catalog, Workspace& workspace,
                                   KeyboardLayout& layout, SystemLog& log,
                                   const SystemTrayProbe* trayProbe, StatusPanel* panel,
                                   QObject* parent)
    : QObject(parent), store_(store), catalog_(catalog), workspace_(workspace), layout_(layout),
      panel_(panel), contextMenu_(std::make_unique<QMenu>()),
      popupMenu_(std::make_unique<QMenu>()) {
    for (QMenu* menu : {contextMenu_.get(), popupMenu_.get()}) {
        menu->setTitle(itemName);
        menu->setAccessibleName(itemName);
        connect(menu, &QMenu::aboutToShow, this, &StatusController::menuOpened);
        connect(menu, &QMenu::aboutToHide, this, &StatusController::menuClosed);
    }
    // The icon is tinted from the palette, so it is drawn again when that changes.
    qApp->installEventFilter(this);

    if (panel_) {
        panel_->onActivated = boundTo(
            this, [this](const std::string& id) { activatePanelRow(id, model_, commands()); });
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
    icon_ = statusIcon(starActive_.value_or(true),
                       QGuiApplication::palette().color(QPalette::WindowText));
    if (tray_)
        tray_->setIcon(icon_);
    if (panel_)
        panel_->setIcon(statusIcon(starActive_.value_or(true), panelTint)
                            .pixmap(panelIconPixels, panelIconPixels)
                            .toImage());
}

void StatusController::rebuildMenus() {
    model_ = StatusMenuModel::make(store_, catalog_, workspace_, layout_, checkingUpdates);
    const StatusMenuCommands actions = commands();
    fillPlainMenu(*contextMenu_, model_, actions);
    fillPopupMenu(*popupMenu_, model_, actions);
    if (panel_)
        panel_->setMenu(panelMenuRows(model_));
}

StatusMenuCommands StatusController::commands() {
    StatusMenuCommands commands;
    commands.setEnabled = boundTo(this, [this](bool on) { store_.setEnabled(on); });
    commands.openSettings = boundTo(this, [this] {
        if (showSettings)
            showSettings();
    });
    commands.checkUpdates = boundTo(this, [this] {
        if (checkUpdates)
            checkUpdates();
    });
    commands.quit = [] { QCoreApplication::quit(); };
    return commands;
}

void StatusController::makeTrayIcon() {
    tray_ = new QSystemTrayIcon(icon_, this);
    tray_->setToolTip(toolTip_);
    tray_->setContextMenu(contextMenu_.get());
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    popupMenu_->popup(QCursor::pos());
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
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        redrawIcon();
    return QObject::eventFilter(watched, event);
}

} // namespace kvip
