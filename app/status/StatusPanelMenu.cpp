/*
 * Translates the status menu into rows for a panel drawn elsewhere, and translates a name the
 * panel reports back into a menu row. Both directions build names with the same function, so no
 * table of names is kept: a reported name is found by naming the head and tail rows again and
 * comparing.
 */
#include "status/StatusPanelMenu.hpp"

#include <string>

namespace kvip {

namespace {

std::string panelName(const StatusRow& row) {
    using ID = StatusRow::ID;
    switch (row.id) {
    case ID::enabledSwitch:
        return "enabled";
    case ID::settings:
        return "settings";
    case ID::updates:
        return "updates";
    case ID::quit:
        return "quit";
    case ID::action:
        return "action:" + std::to_string(row.action);
    case ID::title:
    case ID::state:
    case ID::separator:
        break;
    }
    // An empty name marks a row that cannot be chosen.
    return {};
}

StatusPanelRow panelRow(StatusRow&& row) {
    using Kind = StatusPanelRow::Kind;
    switch (row.kind()) {
    case StatusRow::Kind::heading:
        return {.kind = Kind::header, .label = std::move(row.text)};
    case StatusRow::Kind::toggle:
        // The text can be moved out here because panelName reads just the ID and the action
        // number.
        return {.kind = Kind::toggle,
                .id = panelName(row),
                .label = std::move(row.text),
                .checked = row.checked};
    case StatusRow::Kind::separator:
        return {.kind = Kind::separator};
    case StatusRow::Kind::action:
    case StatusRow::Kind::command:
        break;
    }
    return {.kind = Kind::item,
            .id = panelName(row),
            .label = std::move(row.text),
            .enabled = row.enabled,
            .accel = std::string(row.shortcut)};
}

} // namespace

std::vector<StatusPanelRow> panelMenuRows(const StatusMenu& menu) {
    std::vector<StatusRow> rows = menu.rows();
    std::vector<StatusPanelRow> result;
    result.reserve(rows.size());
    for (StatusRow& row : rows)
        result.push_back(panelRow(std::move(row)));
    return result;
}

// An empty `name` is refused first, as it would otherwise equal the empty name of a title or state
// row. A name such as "action:2" finds nothing.
std::optional<StatusRow> panelRowNamed(const StatusMenu& menu, std::string_view name) {
    // Action rows are read-only: only the head and the tail have rows to choose.
    for (const std::vector<StatusRow>& part : {menu.head(), menu.tail()})
        for (const StatusRow& row : part)
            if (!name.empty() && panelName(row) == name)
                return row;
    return std::nullopt;
}

} // namespace kvip
