#include "status/TrayMenu.hpp"

#include <QMenu>
#include <algorithm>

namespace kvip {

namespace {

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

} // namespace

TrayMenu::TrayMenu(Choose choose) : choose_(std::move(choose)), menu_(std::make_unique<QMenu>()) {}

TrayMenu::~TrayMenu() = default;

void TrayMenu::fill(const StatusMenuModel& model) {
    empty(*menu_);
    addHead(model.menu.head());
    actionsAt_ = menu_->actions().size();
    for (std::size_t i = 0; i < model.menu.actions.size(); ++i)
        addActionRow(model.menu.actionRow(i), model, nullptr);
    for (const StatusRow& row : model.menu.tail())
        addLine(row);
}

void TrayMenu::refillActions(const StatusMenuModel& before, const StatusMenuModel& after,
                             const ChangedActions& change) {
    const QList<QAction*> drawn = menu_->actions();
    const auto at = [&](std::size_t i) { return drawn.at(actionsAt_ + qsizetype(i)); };
    // Within the stretch: a row is changed in its place, and what one list has more is dropped
    // or added before the first row that stays (or the tail).
    for (std::size_t i = change.from; i < std::max(change.beforeEnd, change.afterEnd); ++i) {
        if (i < change.beforeEnd && i < change.afterEnd) {
            if (before.menu.actions[i] != after.menu.actions[i])
                changeActionRow(at(i), at(i + 1), after.menu.actionRow(i), after);
        } else if (i < change.beforeEnd) {
            delete at(i);
        } else {
            addActionRow(after.menu.actionRow(i), after, at(change.beforeEnd));
        }
    }
}

void TrayMenu::addHead(const std::vector<StatusRow>& head) {
    for (const StatusRow& row : head)
        addLine(row);
}

void TrayMenu::changeActionRow(QAction* drawn, QAction* next, const StatusRow& row,
                               const StatusMenuModel& model) {
    delete drawn;
    addActionRow(row, model, next);
}

void TrayMenu::addLine(const StatusRow& row) {
    if (row.kind() == StatusRow::Kind::separator) {
        menu_->addSeparator();
        return;
    }
    QAction* line = menu_->addAction(QString::fromStdString(row.text));
    line->setEnabled(row.enabled);
    if (!row.shortcut.empty())
        line->setShortcut(QKeySequence::fromString(
            QLatin1String(row.shortcut.data(), qsizetype(row.shortcut.size()))));
    if (row.kind() == StatusRow::Kind::toggle) {
        line->setCheckable(true);
        line->setChecked(row.checked);
    }
    if (row.kind() == StatusRow::Kind::heading)
        return;
    // Acts once the menu has finished with the click (the menu may be rebuilt by what it
    // causes).
    QObject::connect(
        line, &QAction::triggered, menu_.get(), [choose = choose_, row] { choose(row); },
        Qt::QueuedConnection);
}

} // namespace kvip
