#include "status/StatusPanelMenu.hpp"

namespace kvip {

namespace {
const std::string enabledRow = "enabled";
const std::string settingsRow = "settings";
const std::string updatesRow = "updates";
const std::string quitRow = "quit";
} // namespace

std::vector<StatusPanelRow> panelMenuRows(const StatusMenuModel& model) {
    using Kind = StatusPanelRow::Kind;
    std::vector<StatusPanelRow> rows;
    rows.push_back({Kind::header, {}, "Kvip AI", false, true, {}});
    rows.push_back({Kind::header, {}, model.stateText().toStdString(), false, true, {}});
    rows.push_back({Kind::toggle, enabledRow, "Aktiv", model.enabled, true, {}});
    rows.push_back({Kind::separator, {}, {}, false, true, {}});
    for (std::size_t i = 0; i < model.rows.size(); ++i)
        rows.push_back({Kind::item,
                        "action:" + std::to_string(i),
                        model.rows[i].accessibleText().toStdString(),
                        false,
                        model.enabled,
                        {}});
    rows.push_back({Kind::separator, {}, {}, false, true, {}});
    rows.push_back({Kind::item, settingsRow, "Indstillinger…", false, true, "Ctrl+,"});
    rows.push_back({Kind::item,
                    updatesRow,
                    model.updateText().toStdString(),
                    false,
                    !model.checkingUpdates,
                    {}});
    rows.push_back({Kind::item, quitRow, "Afslut Kvip AI", false, true, "Ctrl+Q"});
    return rows;
}

void activatePanelRow(const std::string& id, const StatusMenuModel& model,
                      const StatusMenuCommands& commands) {
    const auto run = [](const auto& command, auto... arguments) {
        if (command)
            command(arguments...);
    };
    if (id == enabledRow)
        run(commands.setEnabled, !model.enabled);
    else if (id == settingsRow)
        run(commands.openSettings);
    else if (id == updatesRow && !model.checkingUpdates)
        run(commands.checkUpdates);
    else if (id == quitRow)
        run(commands.quit);
}

} // namespace kvip
