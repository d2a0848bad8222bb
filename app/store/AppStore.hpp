#pragma once

#include "kvip/core/SettingsTable.hpp"
#include "kvip/core/ShakeAction.hpp"
#include "kvip/platform/DefaultsDomain.hpp"
#include "kvip/platform/LoginItem.hpp"
#include "kvip/platform/Workspace.hpp"

#include <QColor>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvip {

// Every persisted setting, kept in the defaults domain (the settings file); keys, defaults and
// ranges come from the settings table. Each assignment writes its key at once and fires
// `onChange` once. `ignoredAppIDs` are desktop-file IDs.
class AppStore {
public:
    // `workspace` finds the applications of the default actions on a first start; `loginItem`
    // is the start-at-login switch.
    AppStore(DefaultsDomain& defaults, Workspace& workspace, LoginItem& loginItem);

    std::function<void()> onChange;

    bool firstLaunch() const { return firstLaunch_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    std::int64_t sensitivity() const { return sensitivity_; }
    void setSensitivity(std::int64_t value);
    double minDistance() const { return minDistance_; }
    void setMinDistance(double value);
    double minSpeed() const { return minSpeed_; }
    void setMinSpeed(double value);
    double timeWindow() const { return timeWindow_; }
    void setTimeWindow(double value);
    bool glowEnabled() const { return glowEnabled_; }
    void setGlowEnabled(bool value);
    const std::string& glowHex() const { return glowHex_; }
    void setGlowHex(std::string value);
    const std::vector<ShakeAction>& actions() const { return actions_; }
    void setActions(std::vector<ShakeAction> value);
    // In-place edit of the action list; counts as one assignment (one write, one onChange).
    void editActions(const std::function<void(std::vector<ShakeAction>&)>& edit);
    const std::vector<std::string>& ignoredAppIDs() const { return ignoredAppIDs_; }
    void setIgnoredAppIDs(std::vector<std::string> value);

    QColor glowColor() const;
    void setGlowColor(const QColor& color);

    // Switches the login item; the platform's error goes to the caller unchanged.
    std::optional<PlatformError> setLaunchAtLogin(bool on);

private:
    // Every setter's one shape: the field takes the value, its key is written, onChange fires.
    template <typename T, typename Setting> void assign(T& field, T value, const Setting& setting);
    // Writes a field's key and fires onChange once.
    template <typename T, typename Setting> void publish(const T& field, const Setting& setting);
    void changed();

    DefaultsDomain& defaults_;
    LoginItem& loginItem_;
    bool firstLaunch_ = false;
    bool enabled_ = setting::enabled.defaultValue;
    std::int64_t sensitivity_ = setting::sensitivity.defaultValue;
    double minDistance_ = setting::minDistance.defaultValue;
    double minSpeed_ = setting::minSpeed.defaultValue;
    double timeWindow_ = setting::timeWindow.defaultValue;
    bool glowEnabled_ = setting::glowEnabled.defaultValue;
    std::string glowHex_ = std::string(setting::glowHex.defaultValue);
    std::vector<ShakeAction> actions_;
    std::vector<std::string> ignoredAppIDs_;
};

} // namespace kvip
