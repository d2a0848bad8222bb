#pragma once

#include "catalog/AppCatalog.hpp"
#include "kvip/platform/Workspace.hpp"
#include "settings/ApplicationPopups.hpp"
#include "settings/SettingsTab.hpp"
#include "store/AppStore.hpp"

namespace kvip {

// The Ignore tab: the applications during which shakes are ignored, each with its icon, name
// and a remove button, and a pop-up that adds one.
class IgnoredTab : public SettingsTab {
    Q_OBJECT
public:
    IgnoredTab(AppStore& store, AppCatalog& catalog, ApplicationPopups& popups,
               Workspace& workspace, QObject* parent = nullptr);

    QWidget* view() override;

private:
    QWidget* ignoredRow(const std::string& appID);
    void add(const std::optional<std::string>& appID);
    void remove(const std::string& appID);

    AppStore& store_;
    AppCatalog& catalog_;
    ApplicationPopups& popups_;
    Workspace& workspace_;
};

} // namespace kvip
