#pragma once

#include "kvip/core/AppID.hpp"
#include "kvip/core/SettingsTable.hpp"
#include "kvip/platform/DefaultsDomain.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// One entry of the settings table in a defaults domain, by its kind: how it is read (a value of
// another type reads as false, 0 or nothing, and a number is limited to its range), written, and
// which default is registered for it.
namespace kvip::persisted {

inline std::string key(const auto& entry) {
    return std::string(entry.key);
}

// Reading.

template <setting::Key K> bool read(const DefaultsDomain& defaults, const setting::Flag<K>& entry) {
    return defaults.holdsAnyValue(key(entry)) ? defaults.boolForKey(key(entry))
                                              : entry.defaultValue;
}

template <setting::Key K>
std::string read(const DefaultsDomain& defaults, const setting::Text<K>& entry) {
    return defaults.stringForKey(key(entry)).value_or(std::string(entry.defaultValue));
}

// The stored number, or `fallback` while the key holds nothing, limited to the range. A stored
// NaN has no place in any range: it reads as if the key held nothing.
template <typename T>
T readNumber(const DefaultsDomain& defaults, const std::string& key, const setting::Range<T>& range,
             T fallback) {
    if (!defaults.holdsAnyValue(key)) {
        return range.clamped(fallback);
    }
    if constexpr (std::is_floating_point_v<T>) {
        const double stored = defaults.doubleForKey(key);
        return range.clamped(std::isnan(stored) ? fallback : stored);
    } else {
        return range.clamped(defaults.integerForKey(key));
    }
}

template <typename T, setting::Key K>
T read(const DefaultsDomain& defaults, const setting::Number<T, K>& entry) {
    return readNumber(defaults, key(entry), entry, entry.defaultValue);
}

// `preset`: the one the stored sensitivity picks.
template <setting::Key K>
double read(const DefaultsDomain& defaults, const setting::Threshold<K>& entry,
            const setting::Preset& preset) {
    return readNumber(defaults, key(entry), entry, preset.*entry.fromPreset);
}

template <setting::Key K>
std::vector<std::string> read(const DefaultsDomain& defaults, const setting::AppIDList<K>& entry) {
    auto ids = defaults.stringArrayForKey(key(entry)).value_or(std::vector<std::string>{});
    std::transform(ids.begin(), ids.end(), ids.begin(), canonicalAppID);
    return ids;
}

// None when the key holds no list that can be read.
template <setting::Key K>
std::optional<std::vector<ShakeAction>> read(const DefaultsDomain& defaults,
                                             const setting::ActionList<K>& entry) {
    if (auto data = defaults.dataForKey(key(entry))) {
        return decodeActions(data->bytes);
    }
    return std::nullopt;
}

// Writing: each kind under its own type.

template <setting::Key K>
void write(DefaultsDomain& defaults, const setting::Flag<K>& entry, bool value) {
    defaults.setBool(key(entry), value);
}

template <setting::Key K>
void write(DefaultsDomain& defaults, const setting::Text<K>& entry, const std::string& value) {
    defaults.setString(key(entry), value);
}

template <setting::Key K>
void write(DefaultsDomain& defaults, const setting::Number<std::int64_t, K>& entry,
           std::int64_t value) {
    defaults.setInteger(key(entry), value);
}

template <setting::Key K>
void write(DefaultsDomain& defaults, const setting::Number<double, K>& entry, double value) {
    defaults.setDouble(key(entry), value);
}

template <setting::Key K>
void write(DefaultsDomain& defaults, const setting::Threshold<K>& entry, double value) {
    defaults.setDouble(key(entry), value);
}

template <setting::Key K>
void write(DefaultsDomain& defaults, const setting::AppIDList<K>& entry,
           const std::vector<std::string>& value) {
    defaults.setStringArray(key(entry), value);
}

template <setting::Key K>
void write(DefaultsDomain& defaults, const setting::ActionList<K>& entry,
           const std::vector<ShakeAction>& value) {
    // Encoding cannot fail: text that is not UTF-8 is written with replacement characters.
    defaults.setData(key(entry), Data{encodeActions(value)});
}

// The default a read falls back to while the key holds nothing, registered with the domain:
// none for an entry whose default is not a constant.

template <setting::Key K> std::optional<DefaultsValue> registered(const setting::Flag<K>& entry) {
    return entry.defaultValue;
}

template <setting::Key K> std::optional<DefaultsValue> registered(const setting::Text<K>& entry) {
    return std::string(entry.defaultValue);
}

template <typename T, setting::Key K>
std::optional<DefaultsValue> registered(const setting::Number<T, K>& entry) {
    return entry.defaultValue;
}

template <setting::Key K> std::optional<DefaultsValue> registered(const setting::AppIDList<K>&) {
    return std::vector<std::string>{};
}

template <setting::Key K> std::optional<DefaultsValue> registered(const setting::Threshold<K>&) {
    return std::nullopt;
}

template <setting::Key K> std::optional<DefaultsValue> registered(const setting::ActionList<K>&) {
    return std::nullopt;
}

} // namespace kvip::persisted
