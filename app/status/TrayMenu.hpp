#pragma once

#include "status/StatusMenuModel.hpp"

#include <QtGlobal>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace kvip {

// The status menu drawn by Qt in a QMenu, row by row from the model's rows. Its two renderings,
// the plain menu and the drawn popup, say how they draw an action row (and the popup its head);
// the rest is drawn alike in both, and both follow edits of a long action list alike. Where the
// action rows begin is counted as the head is drawn.
class TrayMenu {
public:
    // Runs the row the user chose.
    using Choose = std::function<void(const StatusRow& row)>;

    explicit TrayMenu(Choose choose);
    virtual ~TrayMenu();
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

    QMenu& menu() const { return *menu_; }

    // Empties the menu and draws `model`.
    void fill(const StatusMenuModel& model);
    // Brings the menu, filled from `before`, up to `after`, whose head and tail are the same and
    // whose action rows differ from it as `change` says: rows that changed, or were added or
    // removed, are made again; the others stay (moved up or down by those added or removed
    // before them).
    void refillActions(const StatusMenuModel& before, const StatusMenuModel& after,
                       const ChangedActions& change);

protected:
    // Adds the head's rows at the end of the menu; by default each as a line.
    virtual void addHead(const std::vector<StatusRow>& head);
    // Adds an action row of `model` before `before`, or at the end.
    virtual void addActionRow(const StatusRow& row, const StatusMenuModel& model,
                              QAction* before) = 0;
    // Draws action row `drawn` as `row` of `model`; `next` is the menu's next action. By
    // default `drawn` is dropped and the row drawn afresh in its place.
    virtual void changeActionRow(QAction* drawn, QAction* next, const StatusRow& row,
                                 const StatusMenuModel& model);

    // A row as one line of text at the end of the menu: a command with its shortcut, the toggle
    // with a check mark, a heading that cannot be chosen, or a separator.
    void addLine(const StatusRow& row);
    const Choose choose_;

private:
    std::unique_ptr<QMenu> menu_;
    qsizetype actionsAt_ = 0; // the menu's actions before the first action row
};

} // namespace kvip
