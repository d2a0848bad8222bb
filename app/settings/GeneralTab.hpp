#pragma once

#include "kvip/core/SettingsTable.hpp"
#include "kvip/platform/LoginItem.hpp"
#include "settings/SettingsTab.hpp"
#include "store/AppStore.hpp"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace kvip {

class CallbackButton;
class CallbackSwitch;

// The General tab: listening, launch at login, the glow, the sensitivity with its presets,
// facts and fine tuning, and the update check. Its switches, facts and update button follow the
// store without a rebuild (refreshState()).
class GeneralTab : public SettingsTab {
    Q_OBJECT
public:
    GeneralTab(AppStore& store, LoginItem& loginItem, QObject* parent = nullptr);

    std::function<void()> previewGlow;
    std::function<void()> checkUpdates;

    QWidget* view() override;
    // Brings the live controls up to date with the store and the login item.
    void refreshState();

    bool checkingUpdates() const { return checkingUpdates_; }
    void setCheckingUpdates(bool checking);
    // The red line under the tab after a failed change of launch at login.
    const std::optional<QString>& loginError() const { return loginError_; }
    void setLoginError(std::optional<QString> error);
    // The four facts under the sensitivity: distance, speed, reversals in the window, cooldown.
    std::vector<QString> factValues() const;
    // Picks a preset: its thresholds replace the fine-tuned ones.
    void changeSensitivity(int preset);

private:
    QWidget* basicsSection();
    QWidget* sensitivitySection();
    QWidget* updatesSection();
    // A slider over the setting's range, with its value shown beside it.
    template <typename Entry> QWidget* tuningRow(const QString& title, const Entry& entry);
    void changeLaunchAtLogin(bool on);
    void resetSensitivity();

    AppStore& store_;
    LoginItem& loginItem_;
    bool checkingUpdates_ = false;
    std::optional<QString> loginError_;
    QPointer<CallbackSwitch> enabledSwitch_;
    QPointer<CallbackSwitch> loginSwitch_;
    QPointer<CallbackSwitch> glowSwitch_;
    QPointer<CallbackButton> glowPreview_;
    std::vector<QPointer<QLabel>> sensitivityFacts_;
    QPointer<CallbackButton> updateButton_;
};

} // namespace kvip
