#pragma once

#include "catalog/AppCatalog.hpp"
#include "kvip/platform/DefaultsDomain.hpp"
#include "kvip/platform/KeyState.hpp"
#include "kvip/platform/KeyboardLayout.hpp"
#include "kvip/platform/LoginItem.hpp"
#include "kvip/platform/Workspace.hpp"
#include "settings/ActionsTab.hpp"
#include "settings/ApplicationPopups.hpp"
#include "settings/GeneralTab.hpp"
#include "settings/IgnoredTab.hpp"
#include "store/AppStore.hpp"

#include <QObject>

namespace kvip {

class SegmentedControl;
class SettingsWindow;

// The settings window with its three tabs; made on first use and kept for the whole run. The
// controller switches between the tabs, shows the selected one's view and fits and places the
// window around it; each tab builds its own view and asks for a rebuild when its layout changes.
class SettingsController : public QObject {
    Q_OBJECT
public:
    static constexpr int generalTab = 0;
    static constexpr int actionsTab = 1;
    static constexpr int ignoredTab = 2;

    SettingsController(AppStore& store, AppCatalog& catalog, DefaultsDomain& defaults,
                       Workspace& workspace, KeyState& keys, KeyboardLayout& layout,
                       LoginItem& loginItem, QObject* parent = nullptr);
    ~SettingsController() override;

    GeneralTab& general() { return general_; }

    // Rebuilds, then brings the window up and starts a catalogue scan.
    void show();
    // Brings the General tab's live controls up to date without a rebuild.
    void refreshState();
    // After a catalogue scan: rebuilds, unless the window is hidden or a letter is being typed.
    void refreshCatalog();
    // Throws the content away, builds the selected tab from the store and fits the window to it.
    void render();

    QWidget* window() const;
    int selectedTab() const { return selectedTab_; }
    // The tab control's action: ends any edit first, so that it is delivered, then rebuilds.
    void changeTab(int tab);

    // Each tab's view, made fresh.
    QWidget* generalView() { return general_.view(); }
    QWidget* actionsView() { return actions_.view(); }
    QWidget* ignoredView() { return ignored_.view(); }

private:
    QWidget* selectedView();
    void endEditing();
    bool letterBeingEdited() const;
    void fitWindow();
    void windowGeometryChanged();
    void saveFrame();
    void restoreFrame();

    AppCatalog& catalog_;
    DefaultsDomain& defaults_;
    SegmentedControl* tabs_;
    SettingsWindow* window_;
    // The tabs and the pop-up maker are children of the controller as well as members.
    ApplicationPopups popups_;
    GeneralTab general_;
    ActionsTab actions_;
    IgnoredTab ignored_;
    int selectedTab_ = actionsTab;
    // The client height the current content asks for, without the window's decoration.
    int contentHeight_ = 0;
    int fittedDecoration_ = -1;
    bool fitting_ = false;
};

} // namespace kvip
