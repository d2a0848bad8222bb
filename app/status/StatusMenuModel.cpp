/*
 * Gathers what the status menu shows from the store, the catalog, the workspace and the keyboard
 * layout. Each action is resolved to an application's name and icon, or to a dashed icon when it
 * has no application or the catalog does not know it. Actions and icons are appended together, so
 * the same index in both lists means the same row.
 */
#include "status/StatusMenuModel.hpp"

#include "controls/DashedAppIcon.hpp"
#include "pipeline/Keyboard.hpp"

#include <unordered_map>

namespace kvip {

namespace {

// How an action's application is shown.
struct ShownApp {
    std::string name;
    // Empty with the dashed icon. It goes into the menu, which is what the model's equality
    // compares, as the icons themselves are not.
    std::string iconFile;
    QIcon icon;
};

} // namespace

StatusMenuModel StatusMenuModel::make(const AppStore& store, const AppCatalog& catalog,
                                      Workspace& workspace, KeyboardLayout& layout,
                                      bool checkingUpdates) {
    StatusMenuModel model;
    model.menu.enabled = store.enabled();
    model.menu.checkingUpdates = checkingUpdates;
    const QIcon dashed = dashedAppIcon();
    const ShownApp none{"Ingen", {}, dashed};
    // Many actions may share an application: each is looked up, and its icon made, once.
    std::unordered_map<std::string, ShownApp> byApplication;
    model.menu.actions.reserve(store.actions().size());
    model.icons.reserve(store.actions().size());
    for (const ShakeAction& action : store.actions()) {
        const ShownApp* shown = &none;
        if (action.appID) {
            // Inserts an empty entry only for an ID not met before: three actions with one ID
            // cause one lookup, and a failed lookup is remembered too.
            auto [known, added] = byApplication.try_emplace(*action.appID);
            if (added) {
                if (const auto app = catalog.app(*action.appID))
                    known->second = {app->name, app->url, workspace.iconForFile(app->url)};
                else
                    known->second = {"Ikke installeret", {}, dashed};
            }
            shown = &known->second;
        }
        model.menu.actions.push_back(
            {Keyboard::label(layout, action), shown->name, shown->iconFile});
        model.icons.push_back(shown->icon);
    }
    return model;
}

} // namespace kvip
