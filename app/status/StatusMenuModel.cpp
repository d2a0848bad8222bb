#include "status/StatusMenuModel.hpp"

#include "controls/DashedAppIcon.hpp"
#include "controls/Label.hpp"
#include "pipeline/Keyboard.hpp"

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
    for (const ShakeAction& action : store.actions()) {
        Row row{QString::fromStdString(Keyboard::label(layout, action)), {}, dashedAppIcon()};
        if (!action.bundleID) {
            row.appName = QStringLiteral("Ingen");
        } else if (const auto app = catalog.app(*action.bundleID)) {
            row.appName = QString::fromStdString(app->name);
            row.icon = workspace.iconForFile(app->url);
        } else {
            row.appName = QStringLiteral("Ikke installeret");
        }
        model.rows.push_back(std::move(row));
    }
    return model;
}

} // namespace kvip
