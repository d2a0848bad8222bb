#pragma once

#include "kvip/core/SettingsTable.hpp"
#include "kvip/core/ShakeAction.hpp"
#include "kvip/platform/DefaultsDomain.hpp"
#include "kvip/platform/LoginItem.hpp"
#include "kvip/platform/Workspace.hpp"
#include "store/PersistedSetting.hpp"

#include <QColor>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace kvip {

// The settings of `setting::stored`, kept in the defaults domain (the settings file): one value
// for each entry of that table, registered, read and written as its kind says. A value read is
// limited to its range; a value assigned is kept and written as it is (the settings window's
// controls keep to the ranges). Each assignment writes its key at once and fires `onChange`
// once. `ignoredAppIDs` are desktop-file IDs.
class AppStore {
public:
    // `workspace` finds the applications of the default actions on a first start; `loginItem`
    // is the start-at-login switch.
    AppStore(DefaultsDomain& defaults, Workspace& workspace, LoginItem& loginItem);

    std::function<void()> onChange;

    bool firstLaunch() const { return firstLaunch_; }

    // Any setting of the table: store.value(setting::minSpeed), store.set(setting::minSpeed, v).
    template <typename Entry> const typename Entry::Value& value(const Entry&) const {
        return std::get<Slot<Entry>>(values_).value;
    }
    template <typename Entry> void set(const Entry& entry, typename Entry::Value value) {
        slot(entry) = std::move(value);
        publish(entry);
    }
    // An edit in place; counts as one assignment (one write, one onChange).
    template <typename Entry>
    void edit(const Entry& entry, const std::function<void(typename Entry::Value&)>& change) {
        change(slot(entry));
        publish(entry);
    }

    // The settings by name, as most callers read them.
    bool enabled() const { return value(setting::enabled); }
    void setEnabled(bool on) { set(setting::enabled, on); }
    std::int64_t sensitivity() const { return value(setting::sensitivity); }
    void setSensitivity(std::int64_t preset) { set(setting::sensitivity, preset); }
    double minDistance() const { return value(setting::minDistance); }
    void setMinDistance(double points) { set(setting::minDistance, points); }
    double minSpeed() const { return value(setting::minSpeed); }
    void setMinSpeed(double pointsPerMs) { set(setting::minSpeed, pointsPerMs); }
    double timeWindow() const { return value(setting::timeWindow); }
    void setTimeWindow(double seconds) { set(setting::timeWindow, seconds); }
    bool glowEnabled() const { return value(setting::glowEnabled); }
    void setGlowEnabled(bool on) { set(setting::glowEnabled, on); }
    const std::string& glowHex() const { return value(setting::glowHex); }
    void setGlowHex(std::string hex) { set(setting::glowHex, std::move(hex)); }
    const std::vector<ShakeAction>& actions() const { return value(setting::actions); }
    void setActions(std::vector<ShakeAction> list) { set(setting::actions, std::move(list)); }
    void editActions(const std::function<void(std::vector<ShakeAction>&)>& change) {
        edit(setting::actions, change);
    }
    const std::vector<std::string>& ignoredAppIDs() const { return value(setting::ignoredAppIDs); }
    void setIgnoredAppIDs(std::vector<std::string> ids) {
        set(setting::ignoredAppIDs, std::move(ids));
    }

    QColor glowColor() const;
    void setGlowColor(const QColor& color);

    // Switches the login item; the platform's error goes to the caller unchanged.
    std::optional<PlatformError> setLaunchAtLogin(bool on);

private:
    template <typename Entry> struct Slot {
        typename Entry::Value value{};
    };
    template <typename Table> struct SlotsOf;
    template <typename... Entries> struct SlotsOf<std::tuple<Entries...>> {
        using type = std::tuple<Slot<Entries>...>;
    };

    template <typename Entry> typename Entry::Value& slot(const Entry&) {
        return std::get<Slot<Entry>>(values_).value;
    }
    // Writes the entry's key and fires onChange once.
    template <typename Entry> void publish(const Entry& entry) {
        persisted::write(defaults_, entry, slot(entry));
        changed();
    }
    template <typename Entry> void load(const Entry& entry, Workspace& workspace);
    template <setting::Key K> void load(const setting::Threshold<K>& entry, Workspace& workspace);
    template <setting::Key K> void load(const setting::ActionList<K>& entry, Workspace& workspace);
    void changed();

    DefaultsDomain& defaults_;
    LoginItem& loginItem_;
    bool firstLaunch_ = false;
    typename SlotsOf<std::remove_const_t<decltype(setting::stored)>>::type values_;
};

} // namespace kvip
