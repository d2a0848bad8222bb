#include "status/StatusMenus.hpp"

#include "controls/CallbackSwitch.hpp"
#include "controls/Label.hpp"
#include "lifetime/BoundTo.hpp"

#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QWidgetAction>

namespace kvip {

namespace {

constexpr int menuWidth = 304;
constexpr qreal dimmedOpacity = 0.45;

// Menu actions act once the menu has finished with the click (the menu may be rebuilt by what
// they cause).
template <typename Signal, typename Function>
void later(QAction* action, Signal signal, Function function) {
    QObject::connect(action, signal, action->parent(), function, Qt::QueuedConnection);
}

void addCommands(QMenu& menu, const StatusMenuModel& model, const StatusMenuCommands& commands) {
    QAction* settings = menu.addAction(QStringLiteral("Indstillinger…"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    later(settings, &QAction::triggered, [open = commands.openSettings] {
        if (open)
            open();
    });
    QAction* updates = menu.addAction(model.updateText());
    updates->setEnabled(!model.checkingUpdates);
    later(updates, &QAction::triggered, [check = commands.checkUpdates] {
        if (check)
            check();
    });
    QAction* quit = menu.addAction(QStringLiteral("Afslut Kvip AI"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    later(quit, &QAction::triggered, [quit = commands.quit] {
        if (quit)
            quit();
    });
}

// One line of text at a fixed place, cut with an ellipsis at its end.
QLabel* placedLabel(QWidget* parent, const QString& text, double size, QFont::Weight weight,
                    TextColor color, QRect frame) {
    QLabel* result = label(text, size, weight, color);
    result->setParent(parent);
    result->setWordWrap(false);
    result->setGeometry(frame);
    result->setText(result->fontMetrics().elidedText(text, Qt::ElideRight, frame.width()));
    return result;
}

QWidget* headerView(const StatusMenuModel& model, const StatusMenuCommands& commands, QMenu& menu) {
    auto* view = new QWidget;
    view->setFixedSize(menuWidth, 58);
    placedLabel(view, QStringLiteral("Kvip AI"), 13, QFont::DemiBold, TextColor::label,
                {14, 9, 220, 18});
    placedLabel(view, model.stateText(), 11, QFont::Normal, TextColor::secondaryLabel,
                {14, 30, 230, 16});
    auto* toggle = new CallbackSwitch(
        model.enabled,
        [setEnabled = commands.setEnabled,
         closeMenu = boundTo(&menu, [&menu] { menu.close(); })](bool on) {
            if (setEnabled)
                setEnabled(on);
            closeMenu();
        },
        view);
    toggle->setAccessibleName(QStringLiteral("Aktiv"));
    toggle->setGeometry(249, 14, 42, 26);
    return view;
}

QWidget* rowView(const StatusMenuModel::Row& row, bool enabled) {
    auto* view = new QWidget;
    view->setFixedSize(menuWidth, 28);
    view->setAccessibleName(row.accessibleText());
    placedLabel(view, row.keyLabel, 13, QFont::Normal, TextColor::secondaryLabel, {14, 4, 148, 19});
    auto* icon = new QLabel(view);
    icon->setGeometry(169, 6, 16, 16);
    icon->setPixmap(row.icon.pixmap(16, 16));
    placedLabel(view, row.appName, 13, QFont::Normal, TextColor::label, {191, 4, 99, 19});
    if (!enabled) {
        auto* dim = new QGraphicsOpacityEffect(view);
        dim->setOpacity(dimmedOpacity);
        view->setGraphicsEffect(dim);
    }
    return view;
}

void addView(QMenu& menu, QWidget* view) {
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(view);
    menu.addAction(action);
}

} // namespace

void fillPlainMenu(QMenu& menu, const StatusMenuModel& model, const StatusMenuCommands& commands) {
    menu.clear();
    menu.addAction(QStringLiteral("Kvip AI"))->setEnabled(false);
    menu.addAction(model.stateText())->setEnabled(false);
    QAction* active = menu.addAction(QStringLiteral("Aktiv"));
    active->setCheckable(true);
    active->setChecked(model.enabled);
    later(active, &QAction::triggered, [setEnabled = commands.setEnabled](bool on) {
        if (setEnabled)
            setEnabled(on);
    });
    menu.addSeparator();
    // Enabled although choosing one does nothing, so their icons keep their colours.
    for (const StatusMenuModel::Row& row : model.rows)
        menu.addAction(row.icon, row.accessibleText());
    menu.addSeparator();
    addCommands(menu, model, commands);
}

void fillPopupMenu(QMenu& menu, const StatusMenuModel& model, const StatusMenuCommands& commands) {
    menu.clear();
    addView(menu, headerView(model, commands, menu));
    menu.addSeparator();
    for (const StatusMenuModel::Row& row : model.rows)
        addView(menu, rowView(row, model.enabled));
    menu.addSeparator();
    addCommands(menu, model, commands);
}

} // namespace kvip
