#include "status/StatusController.hpp"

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
#include <QPointer>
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

StatusController::StatusController(AppStore& store, AppCatalog& catalog, const Services& services,
                                   QObject* parent)
    : QObject(parent), store_(store), catalog_(catalog), services_(services),
      contextMenu_(std::make_unique<QMenu>()), popupMenu_(std::make_unique<QMenu>()) {
    for (QMenu* menu : {contextMenu_.get(), popupMenu_.get()}) {
        menu->setTitle(itemName);
        menu->setAccessibleName(itemName);
        connect(menu, &QMenu::aboutToShow, this, &StatusController::menuOpened);
        connect(menu, &QMenu::aboutToHide, this, &StatusController::menuClosed);
    }
    // The icon is tinted from the palette, so it is drawn again when that changes.
    qApp->installEventFilter(this);

    if (services_.statusPanel) {
        services_.statusPanel->onActivated = [self = QPointer(this)](const std::string& id) {
            if (self)
                activatePanelRow(id, self->model_, self->commands());
        };
    } else {
        host_ = new TrayHost(services_.log, services_.trayProbe, trayGracePeriod, this);
        host_->onReady = [this] { makeTrayIcon(); };
    }
    update();
}

StatusController::~StatusController() {
    if (services_.statusPanel)
        services_.statusPanel->onActivated = nullptr;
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
    if (services_.statusPanel)
        services_.statusPanel->setIcon(statusIcon(starActive_.value_or(true), panelTint)
                                           .pixmap(panelIconPixels, panelIconPixels)
                                           .toImage());
}

void StatusController::rebuildMenus() {
    model_ = StatusMenuModel::make(store_, catalog_, services_, checkingUpdates);
    const StatusMenuCommands actions = commands();
    fillPlainMenu(*contextMenu_, model_, actions);
    fillPopupMenu(*popupMenu_, model_, actions);
    if (services_.statusPanel)
        services_.statusPanel->setMenu(panelMenuRows(model_));
}

StatusMenuCommands StatusController::commands() {
    QPointer<StatusController> self(this);
    StatusMenuCommands commands;
    commands.setEnabled = [self](bool on) {
        if (self)
            self->store_.setEnabled(on);
    };
    commands.openSettings = [self] {
        if (self && self->showSettings)
            self->showSettings();
    };
    commands.checkUpdates = [self] {
        if (self && self->checkUpdates)
            self->checkUpdates();
    };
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
