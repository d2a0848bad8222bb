#include "status/StatusMenuModel.hpp"

#include "controls/DashedAppIcon.hpp"
#include "controls/Label.hpp"
#include "pipeline/Keyboard.hpp"

#include <unordered_map>

namespace kvip {

QString StatusMenuModel::stateText() const {
    return enabled ? QStringLiteral("Aktiv · lytter efter shake") : QStringLiteral("Slået fra");
}

QString StatusMenuModel::updateText() const {
    return checkingUpdates ? QStringLiteral("Søger efter opdateringer…")
                           : QStringLiteral("Søg efter opdateringer…");
}

StatusMenuModel StatusMenuModel::make(const AppStore& store, const AppCatalog& catalog,
                                      Workspace& workspace, KeyboardLayout& layout,
                                      bool checkingUpdates) {
    StatusMenuModel model;
    model.enabled = store.enabled();
    model.checkingUpdates = checkingUpdates;
    const QIcon dashed = dashedAppIcon();
    // Many actions may share an application: each is looked up, and its icon made, once.
    std::unordered_map<std::string, Row> byApplication;
    model.rows.reserve(store.actions().size());
    for (const ShakeAction& action : store.actions()) {
        Row row{{}, QStringLiteral("Ingen"), dashed, {}};
        if (action.appID) {
            auto [known, added] = byApplication.try_emplace(*action.appID);
            if (added) {
                known->second = row;
                if (const auto app = catalog.app(*action.appID)) {
                    known->second.appName = QString::fromStdString(app->name);
                    known->second.icon = workspace.iconForFile(app->url);
                    known->second.iconFile = app->url;
                } else {
                    known->second.appName = QStringLiteral("Ikke installeret");
                }
            }
            row = known->second;
        }
        row.keyLabel = QString::fromStdString(Keyboard::label(layout, action));
        model.rows.push_back(std::move(row));
    }
    return model;
}

} // namespace kvip
