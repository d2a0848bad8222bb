#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvip {

// One row of the status menu, as every rendering of it draws it (the tray's plain menu, the drawn
// popup, the menu of a panel the desktop draws) and as choosing it is answered.
struct StatusRow {
    enum class ID : std::uint8_t {
        title,         // "Kvip AI"
        state,         // whether the detector listens
        enabledSwitch, // turns the detector on and off
        separator,
        action, // one per configured action
        settings,
        updates,
        quit,
    };
    // How a rendering draws the row: headings and the toggle head the menu, commands can be
    // chosen, action rows are read-only.
    enum class Kind : std::uint8_t { heading, toggle, separator, action, command };

    ID id = ID::separator;
    std::string text{};
    // A command or the toggle: it can be chosen. An action row: shown undimmed.
    bool enabled = true;
    bool checked = false;        // the toggle
    std::string_view shortcut{}; // a command's, as in CommandShortcuts.hpp; or empty
    std::size_t action = 0;      // an action row: its place in the action list

    Kind kind() const;
    bool operator==(const StatusRow&) const = default;
};

// What the status menu shows: the detector's state, whether an update check runs, and one row
// per configured action; and from it, the rows.
struct StatusMenu {
    struct Action {
        std::string keyLabel;     // "⌥ + kvip"
        std::string appName;      // the application's name, "Ingen" or "Ikke installeret"
        std::string iconFile;     // whose icon the row shows; empty for the dashed one
        std::string text() const; // "⌥ + kvip → Claude"
        bool operator==(const Action&) const = default;
    };

    bool enabled = true;
    bool checkingUpdates = false;
    std::vector<Action> actions;

    bool operator==(const StatusMenu&) const = default;

    // The menu top to bottom is the head, one row per action, then the tail.
    std::vector<StatusRow> head() const;
    StatusRow actionRow(std::size_t index) const;
    std::vector<StatusRow> tail() const;
    std::vector<StatusRow> rows() const;
    // Only the action rows may differ.
    bool sameHeadAndTail(const StatusMenu& other) const;
};

// Where the action rows of two menus differ: rows [from, beforeEnd) of `before` stand where
// rows [from, afterEnd) of `after` do; the rows before `from` are the same in both, and so are
// those after the two ends.
struct ChangedActions {
    std::size_t from = 0;
    std::size_t beforeEnd = 0;
    std::size_t afterEnd = 0;
};
ChangedActions changedActions(const StatusMenu& before, const StatusMenu& after);

} // namespace kvip
