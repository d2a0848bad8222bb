#include "status/StatusMenus.hpp"

#include "controls/CallbackSwitch.hpp"
#include "controls/Label.hpp"
#include "lifetime/BoundTo.hpp"

#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QWidgetAction>
#include <algorithm>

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

// Deletes every action of the menu, and with each widget action its view. QMenu::clear() hands
// each view to a window of its own first, which walks all the menu's widgets: quadratic in the
// rows of a long action list.
void empty(QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        if ((*it)->parent() == &menu) {
            delete *it;
        } else {
            menu.removeAction(*it);
        }
    }
}

// Adds a drawn row before `before`, or at the end.
void addView(QMenu& menu, QWidget* view, QAction* before = nullptr) {
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(view);
    menu.insertAction(before, action);
}

// Adds a row of the plain menu before `before`, or at the end. Enabled although choosing one
// does nothing, so their icons keep their colours.
void addPlainRow(QMenu& menu, const StatusMenuModel::Row& row, QAction* before = nullptr) {
    menu.insertAction(before, new QAction(row.icon, row.accessibleText(), &menu));
}

// Where the action rows start: after the header lines and their separator.
constexpr int plainRowsAt = 4;
constexpr int popupRowsAt = 2;

} // namespace

void fillPlainMenu(QMenu& menu, const StatusMenuModel& model, const StatusMenuCommands& commands) {
    empty(menu);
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
    static_assert(plainRowsAt == 4); // the three lines above and their separator
    for (const StatusMenuModel::Row& row : model.rows)
        addPlainRow(menu, row);
    menu.addSeparator();
    addCommands(menu, model, commands);
}

void refillRows(QMenu& plainMenu, QMenu& popupMenu, const StatusMenuModel& before,
                const StatusMenuModel& after) {
    const std::vector<StatusMenuModel::Row>& was = before.rows;
    const std::vector<StatusMenuModel::Row>& now = after.rows;
    // Rows before and after the changed stretch stay, those after it moving up or down.
    std::size_t same = 0;
    while (same < was.size() && same < now.size() && was[same] == now[same])
        ++same;
    std::size_t sameAtEnd = 0;
    while (sameAtEnd < was.size() - same && sameAtEnd < now.size() - same &&
           was[was.size() - 1 - sameAtEnd] == now[now.size() - 1 - sameAtEnd])
        ++sameAtEnd;
    const std::size_t wasEnd = was.size() - sameAtEnd;
    const std::size_t nowEnd = now.size() - sameAtEnd;
    const QList<QAction*> plainActions = plainMenu.actions();
    const QList<QAction*> popupActions = popupMenu.actions();
    auto plainAt = [&](std::size_t i) { return plainActions.at(plainRowsAt + qsizetype(i)); };
    auto popupAt = [&](std::size_t i) { return popupActions.at(popupRowsAt + qsizetype(i)); };
    // Within the stretch: a row is changed in its place, and what one list has more is dropped
    // or added before the first row that stays (or the closing separator).
    for (std::size_t i = same; i < std::max(wasEnd, nowEnd); ++i) {
        if (i < wasEnd && i < nowEnd) {
            if (was[i] == now[i])
                continue;
            plainAt(i)->setIcon(now[i].icon);
            plainAt(i)->setText(now[i].accessibleText());
            delete popupAt(i);
            addView(popupMenu, rowView(now[i], after.enabled), popupAt(i + 1));
        } else if (i < wasEnd) {
            delete plainAt(i);
            delete popupAt(i);
        } else {
            addPlainRow(plainMenu, now[i], plainAt(wasEnd));
            addView(popupMenu, rowView(now[i], after.enabled), popupAt(wasEnd));
        }
    }
}

void fillPopupMenu(QMenu& menu, const StatusMenuModel& model, const StatusMenuCommands& commands) {
    empty(menu);
    addView(menu, headerView(model, commands, menu));
    menu.addSeparator();
    static_assert(popupRowsAt == 2); // the header and its separator
    for (const StatusMenuModel::Row& row : model.rows)
        addView(menu, rowView(row, model.enabled));
    menu.addSeparator();
    addCommands(menu, model, commands);
}

} // namespace kvip
