/*
 * Builds the rows of the status menu from its state and finds which actions differ between two
 * states. rows() puts the head first, then one row for each action, then the tail. The comparison
 * is split the same way: sameHeadAndTail() covers the fixed rows and changedActions() the list
 * between them.
 */
#include "kvip/core/StatusMenu.hpp"

#include "kvip/core/CommandShortcuts.hpp"

#include <algorithm>
#include <iterator>

namespace kvip {

StatusRow::Kind StatusRow::kind() const {
    // There is no default label, so compilers that check enumeration switches can point out a new
    // ID. The last three cases leave the switch and become commands.
    switch (id) {
    case ID::title:
    case ID::state:
        return Kind::heading;
    case ID::enabledSwitch:
        return Kind::toggle;
    case ID::separator:
        return Kind::separator;
    case ID::action:
        return Kind::action;
    case ID::settings:
    case ID::updates:
    case ID::quit:
        break;
    }
    return Kind::command;
}

std::string StatusMenu::Action::text() const {
    return keyLabel + " → " + appName;
}

std::vector<StatusRow> StatusMenu::head() const {
    using ID = StatusRow::ID;
    return {
        {.id = ID::title, .text = "Kvip AI", .enabled = false},
        {.id = ID::state,
         .text = enabled ? "Aktiv · lytter efter shake" : "Slået fra",
         .enabled = false},
        {.id = ID::enabledSwitch, .text = "Aktiv", .checked = enabled},
        {.id = ID::separator},
    };
}

StatusRow StatusMenu::actionRow(std::size_t index) const {
    // The row refers to its action by position, so it fits only the list it was built from. The
    // index must be below actions.size().
    return {.id = StatusRow::ID::action,
            .text = actions[index].text(),
            .enabled = enabled,
            .action = index};
}

std::vector<StatusRow> StatusMenu::tail() const {
    using ID = StatusRow::ID;
    return {
        {.id = ID::separator},
        {.id = ID::settings, .text = "Indstillinger…", .shortcut = settingsShortcut},
        {.id = ID::updates,
         .text = checkingUpdates ? "Søger efter opdateringer…" : "Søg efter opdateringer…",
         .enabled = !checkingUpdates},
        {.id = ID::quit, .text = "Afslut Kvip AI", .shortcut = quitShortcut},
    };
}

std::vector<StatusRow> StatusMenu::rows() const {
    std::vector<StatusRow> rows = head();
    std::vector<StatusRow> end = tail();
    // The tail is built before this point so that its size is known and the vector grows once.
    rows.reserve(rows.size() + actions.size() + end.size());
    for (std::size_t i = 0; i < actions.size(); ++i)
        rows.push_back(actionRow(i));
    std::move(end.begin(), end.end(), std::back_inserter(rows));
    return rows;
}

bool StatusMenu::sameHeadAndTail(const StatusMenu& other) const {
    // A change of enabled also alters every action row, which changedActions() does not see; it
    // shows here because the head's text depends on it.
    return head() == other.head() && tail() == other.tail();
}

ChangedActions changedActions(const StatusMenu& before, const StatusMenu& after) {
    const std::vector<StatusMenu::Action>& was = before.actions;
    const std::vector<StatusMenu::Action>& now = after.actions;
    std::size_t same = 0;
    while (same < was.size() && same < now.size() && was[same] == now[same])
        ++same;
    // The rows at the end count only where they are not among those already counted.
    std::size_t sameAtEnd = 0;
    // Subtracting the rows already matched keeps one row from counting twice. From [A, A] to [A],
    // the first loop takes the only A left, and the result {1, 2, 1} says that old row 1 went.
    while (sameAtEnd < was.size() - same && sameAtEnd < now.size() - same &&
           was[was.size() - 1 - sameAtEnd] == now[now.size() - 1 - sameAtEnd])
        ++sameAtEnd;
    // Gives the first changed position, then the end of the changed range in the old list and in
    // the new, both exclusive. From [A, B, C] to [A, X, Y, C] it is {1, 2, 3}: old row 1 gives way
    // to new rows 1 and 2. Equal lists give empty ranges.
    return {same, was.size() - sameAtEnd, now.size() - sameAtEnd};
}

} // namespace kvip
