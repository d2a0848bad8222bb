#include "store/AppStore.hpp"

#include "kvip/core/AppID.hpp"
#include "kvip/core/ShakeEngine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace kvip {

namespace {

// The ID to tie a default action to: `preferred` when the system knows it, otherwise the first
// installed application (in the desktop's precedence order) whose name is exactly `name`.
std::optional<std::string> installedDefaultID(Workspace& workspace, const std::string& preferred,
                                              const std::string& name) {
    if (workspace.urlForApplication(preferred)) {
        return preferred;
    }
    for (const auto& app : workspace.installedApplications()) {
        if (app.name == name) {
            return app.appID;
        }
    }
    return std::nullopt;
}

std::vector<ShakeAction> defaultActions(Workspace& workspace) {
    struct Row {
        ShakeAction::Modifier modifier;
        const char* preferred;
        const char* name;
    };
    static constexpr Row rows[] = {
        {ShakeAction::Modifier::none, "com.openai.chat", "ChatGPT"},
        {ShakeAction::Modifier::option, "com.anthropic.claudefordesktop", "Claude"},
        {ShakeAction::Modifier::command, "com.apple.Notes", "Notes"},
    };
    std::vector<ShakeAction> actions;
    for (const auto& row : rows) {
        actions.push_back(ShakeAction{row.modifier, std::nullopt,
                                      installedDefaultID(workspace, row.preferred, row.name)});
    }
    return actions;
}

// Hexadecimal digits with an optional sign, fitting in 32 bits unsigned ("-" only for zero).
std::optional<std::uint32_t> parseHex32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    if (negative && value != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// One colour component as a byte: halves round away from zero; components outside 0 to 1
// (extended-range colours) are limited to the byte's range first.
int componentByte(float component) {
    return static_cast<int>(
        std::round(std::clamp(static_cast<double>(component), 0.0, 1.0) * 255.0));
}

std::string key(const auto& setting) {
    return std::string(setting.key);
}

// One value written under its key, by its type.
void write(DefaultsDomain& defaults, const std::string& key, bool value) {
    defaults.setBool(key, value);
}
void write(DefaultsDomain& defaults, const std::string& key, std::int64_t value) {
    defaults.setInteger(key, value);
}
void write(DefaultsDomain& defaults, const std::string& key, double value) {
    defaults.setDouble(key, value);
}
void write(DefaultsDomain& defaults, const std::string& key, const std::string& value) {
    defaults.setString(key, value);
}
void write(DefaultsDomain& defaults, const std::string& key,
           const std::vector<std::string>& value) {
    defaults.setStringArray(key, value);
}
void write(DefaultsDomain& defaults, const std::string& key,
           const std::vector<ShakeAction>& value) {
    // Encoding cannot fail: text that is not UTF-8 is written with replacement characters.
    defaults.setData(key, Data{encodeActions(value)});
}

// A stored double, or `fallback` while the key holds nothing, limited to the setting's range.
// A stored NaN has no place in any range: it reads as if the key held nothing.
double storedOr(const DefaultsDomain& defaults, const setting::Ranged<double>& setting,
                double fallback) {
    const double stored =
        defaults.holdsAnyValue(key(setting)) ? defaults.doubleForKey(key(setting)) : fallback;
    return setting.clamped(std::isnan(stored) ? fallback : stored);
}

} // namespace

AppStore::AppStore(DefaultsDomain& defaults, Workspace& workspace, LoginItem& loginItem)
    : defaults_(defaults), loginItem_(loginItem) {
    firstLaunch_ = !defaults_.boolForKey(key(setting::initialized));
    defaults_.registerDefaults({
        {key(setting::enabled), setting::enabled.defaultValue},
        {key(setting::sensitivity), setting::sensitivity.defaultValue},
        {key(setting::timeWindow), setting::timeWindow.defaultValue},
        {key(setting::glowEnabled), setting::glowEnabled.defaultValue},
        {key(setting::glowHex), std::string(setting::glowHex.defaultValue)},
        {key(setting::ignoredAppIDs), std::vector<std::string>{}},
    });
    enabled_ = defaults_.boolForKey(key(setting::enabled));
    sensitivity_ = setting::sensitivity.clamped(defaults_.integerForKey(key(setting::sensitivity)));
    // Thresholds never set follow the stored preset.
    const auto& preset = ShakeParameters::presets[static_cast<std::size_t>(sensitivity_)];
    minDistance_ = storedOr(defaults_, setting::minDistance, preset.minDistance);
    minSpeed_ = storedOr(defaults_, setting::minSpeed, preset.minSpeed);
    timeWindow_ = storedOr(defaults_, setting::timeWindow, setting::timeWindow.defaultValue);
    glowEnabled_ = defaults_.boolForKey(key(setting::glowEnabled));
    glowHex_ = defaults_.stringForKey(key(setting::glowHex)).value_or(glowHex_);
    ignoredAppIDs_ = defaults_.stringArrayForKey(key(setting::ignoredAppIDs))
                         .value_or(std::vector<std::string>{});
    std::transform(ignoredAppIDs_.begin(), ignoredAppIDs_.end(), ignoredAppIDs_.begin(),
                   canonicalAppID);
    std::optional<std::vector<ShakeAction>> stored;
    if (auto data = defaults_.dataForKey(key(setting::actions))) {
        stored = decodeActions(data->bytes);
    }
    if (!stored && defaults_.holdsAnyValue(key(setting::actions))) {
        // The user's list is replaced below: keep its text where they can find it first.
        defaults_.keepBeforeReplacing(key(setting::actions));
    }
    actions_ = stored ? std::move(*stored) : defaultActions(workspace);
    write(defaults_, key(setting::actions), actions_);
    defaults_.setBool(key(setting::initialized), true);
}

template <typename T, typename Setting>
void AppStore::assign(T& field, T value, const Setting& setting) {
    field = std::move(value);
    publish(field, setting);
}

template <typename T, typename Setting>
void AppStore::publish(const T& field, const Setting& setting) {
    write(defaults_, key(setting), field);
    changed();
}

void AppStore::setEnabled(bool value) {
    assign(enabled_, value, setting::enabled);
}

void AppStore::setSensitivity(std::int64_t value) {
    assign(sensitivity_, value, setting::sensitivity);
}

void AppStore::setMinDistance(double value) {
    assign(minDistance_, value, setting::minDistance);
}

void AppStore::setMinSpeed(double value) {
    assign(minSpeed_, value, setting::minSpeed);
}

void AppStore::setTimeWindow(double value) {
    assign(timeWindow_, value, setting::timeWindow);
}

void AppStore::setGlowEnabled(bool value) {
    assign(glowEnabled_, value, setting::glowEnabled);
}

void AppStore::setGlowHex(std::string value) {
    assign(glowHex_, std::move(value), setting::glowHex);
}

void AppStore::setActions(std::vector<ShakeAction> value) {
    assign(actions_, std::move(value), setting::actions);
}

void AppStore::editActions(const std::function<void(std::vector<ShakeAction>&)>& edit) {
    edit(actions_);
    publish(actions_, setting::actions);
}

void AppStore::setIgnoredAppIDs(std::vector<std::string> value) {
    assign(ignoredAppIDs_, std::move(value), setting::ignoredAppIDs);
}

QColor AppStore::glowColor() const {
    static const std::uint32_t defaultRGB = *parseHex32(setting::glowHex.defaultValue);
    auto rgb = parseHex32(glowHex_).value_or(defaultRGB);
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

void AppStore::setGlowColor(const QColor& color) {
    if (!color.isValid()) {
        return;
    }
    // Extended-range colours keep their components as they are; every other kind converts.
    QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    char hex[7];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", componentByte(rgb.redF()),
                  componentByte(rgb.greenF()), componentByte(rgb.blueF()));
    setGlowHex(hex);
}

std::optional<PlatformError> AppStore::setLaunchAtLogin(bool on) {
    auto status = loginItem_.status();
    std::optional<PlatformError> failure;
    if (on && status != LoginItemStatus::enabled) {
        failure = loginItem_.registerItem();
    } else if (!on && status != LoginItemStatus::notRegistered) {
        failure = loginItem_.unregisterItem();
    }
    if (failure) {
        return failure;
    }
    changed();
    return std::nullopt;
}

void AppStore::changed() {
    if (onChange) {
        onChange();
    }
}

} // namespace kvip
