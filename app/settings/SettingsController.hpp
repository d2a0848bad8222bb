#pragma once

#include "catalog/AppCatalog.hpp"
#include "controls/Controls.hpp"
#include "pipeline/AppStore.hpp"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvip {

class LazyRows;
class SegmentedControl;
class SettingsWindow;

// The settings window with its three tabs; made on first use and kept for the whole run.
// Every control writes to the store at once; a change of layout rebuilds the whole content.
class SettingsController : public QObject {
    Q_OBJECT
public:
    static constexpr int generalTab = 0;
    static constexpr int actionsTab = 1;
    static constexpr int ignoredTab = 2;

    SettingsController(AppStore& store, AppCatalog& catalog, DefaultsDomain& defaults,
                       const Services& services, QObject* parent = nullptr);
    ~SettingsController() override;

    std::function<void()> previewGlow;
    std::function<void()> checkUpdates;

    bool checkingUpdates() const { return checkingUpdates_; }
    void setCheckingUpdates(bool checking);
    const std::optional<QString>& loginError() const { return loginError_; }
    void setLoginError(std::optional<QString> error);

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

    // The tabs and their parts, made fresh by every render().
    QWidget* actionsView();
    QWidget* actionRow(int index, const ShakeAction& action);
    CallbackPopup* applicationPopup(const std::optional<std::string>& selected, bool includeNone,
                                    std::function<void(std::optional<std::string>)> selection);
    QWidget* ignoredView();
    QWidget* generalView();
    QWidget* toggleRow(const QString& title, const QString& hint, QWidget* control);
    QWidget* tuningRow(const QString& title, double min, double max, double value, double step,
                       std::function<QString(double)> format, std::function<void(double)> update);
    std::vector<QString> factValues() const;
    void changeSensitivity(int preset);
    // Asks, in a window-modal alert, to allow reading the letter keys.
    void requestLetterPermission();

    // What the current content holds (none when its tab is not shown).
    SegmentedControl* tabs() const { return tabs_; }
    QWidget* content() const { return content_; }
    // The warnings of the action rows that exist now, in row order.
    std::vector<QLabel*> warnings() const;
    QWidget* letterPermissionInfo() const { return letterPermissionInfo_; }
    CallbackSwitch* enabledSwitch() const { return enabledSwitch_; }
    CallbackSwitch* loginSwitch() const { return loginSwitch_; }
    CallbackSwitch* glowSwitch() const { return glowSwitch_; }
    CallbackButton* glowPreview() const { return glowPreview_; }
    std::vector<QLabel*> sensitivityFacts() const;
    CallbackButton* updateButton() const { return updateButton_; }
    bool permissionPromptScheduled() const { return permissionPromptScheduled_; }
    QMessageBox* permissionAlert() const { return permissionAlert_; }

private:
    void endEditing();
    void updateWarnings();
    bool letterBeingEdited() const;
    void fitWindow();
    void windowGeometryChanged();
    void saveFrame();
    void restoreFrame();
    void changeLetter(int index, const QString& letter);
    void changeLaunchAtLogin(bool on);
    void resetSensitivity();
    bool validIndex(int index) const;

    AppStore& store_;
    AppCatalog& catalog_;
    DefaultsDomain& defaults_;
    Services services_;
    SegmentedControl* tabs_;
    SettingsWindow* window_;
    int selectedTab_ = actionsTab;
    QPointer<QWidget> content_;
    std::map<int, QPointer<QLabel>> warnings_; // of the rows that exist, by row index
    QPointer<LazyRows> actionRows_;
    QPointer<QWidget> letterPermissionInfo_;
    QPointer<CallbackSwitch> enabledSwitch_;
    QPointer<CallbackSwitch> loginSwitch_;
    QPointer<CallbackSwitch> glowSwitch_;
    QPointer<CallbackButton> glowPreview_;
    std::vector<QPointer<QLabel>> sensitivityFacts_;
    QPointer<CallbackButton> updateButton_;
    bool checkingUpdates_ = false;
    bool permissionPromptScheduled_ = false;
    std::optional<QString> loginError_;
    QPointer<QMessageBox> permissionAlert_;
    // The client height the current content asks for, without the window's decoration.
    int contentHeight_ = 0;
    int fittedDecoration_ = -1;
    bool fitting_ = false;
};

} // namespace kvip
