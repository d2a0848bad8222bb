/*
 * Builds a main window of fixed width whose toolbar centres the tab control, and passes window
 * events on through callbacks. Moving, resizing and showing all end in geometryChanged(), after
 * QMainWindow has handled the event. A callback is tested when its event comes, so it can be set
 * after construction or left empty.
 */
#include "settings/SettingsWindow.hpp"

#include "kvip/core/CommandShortcuts.hpp"
#include "settings/SegmentedControl.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QShortcut>
#include <QSizePolicy>
#include <QToolBar>

namespace kvip {

namespace {

// One of these on each side of the tab control shares the spare width equally, which keeps the
// control in the middle.
QWidget* flexibleToolbarSpace() {
    auto* space = new QWidget;
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return space;
}

} // namespace

SettingsWindow::SettingsWindow(SegmentedControl* tabs) : toolbar_(new QToolBar(this)) {
    setWindowTitle(QStringLiteral("Kvip AI"));
    setFixedWidth(windowWidth);

    toolbar_->setObjectName(QStringLiteral("KvipAISettingsToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    // QMainWindow's own context menu lists this action; hidden, it gives no way to switch the
    // toolbar off.
    toolbar_->toggleViewAction()->setVisible(false);
    toolbar_->addWidget(flexibleToolbarSpace());
    toolbar_->addWidget(tabs);
    toolbar_->addWidget(flexibleToolbarSpace());
    addToolBar(Qt::TopToolBarArea, toolbar_);

    // A QShortcut works by default only while its window is active, so neither of these is global.
    auto* quit = new QShortcut(QKeySequence::fromString(QLatin1String(quitShortcut)), this);
    connect(quit, &QShortcut::activated, this, [] { QCoreApplication::quit(); });
    auto* settings = new QShortcut(QKeySequence::fromString(QLatin1String(settingsShortcut)), this);
    connect(settings, &QShortcut::activated, this, [this] {
        if (onShowSettings) {
            onShowSettings();
        }
    });
}

void SettingsWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    geometryChanged();
}

void SettingsWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    geometryChanged();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    geometryChanged();
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    // The window is kept for the whole run: accepting the close only hides it.
    event->accept();
    // Runs before Qt hides the window, so the window still counts as visible inside the callback.
    if (onClose) {
        onClose();
    }
}

void SettingsWindow::geometryChanged() {
    if (onGeometryChange) {
        onGeometryChange();
    }
}

} // namespace kvip
