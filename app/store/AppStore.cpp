#include "store/AppStore.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <span>
#include <string_view>

namespace kvip {

namespace {

// The ID to tie a default action to: `preferred` when the system knows it, otherwise the first
// installed application (in the desktop's precedence order) whose name is exactly `name`.
std::optional<std::string> installedDefaultID(Workspace& workspace, std::string_view preferred,
                                              std::string_view name) {
    if (workspace.urlForApplication(std::string(preferred))) {
        return std::string(preferred);
    }
    for (const auto& app : workspace.installedApplications()) {
        if (app.name == name) {
            return app.appID;
        }
    }
    return std::nullopt;
}

std::vector<ShakeAction> defaultActions(Workspace& workspace,
                                        std::span<const setting::DefaultAction> rows) {
    std::vector<ShakeAction> actions;
    for (const auto& row : rows) {
        actions.push_back(ShakeAction{row.modifier, std::nullopt,
                                      installedDefaultID(workspace, row.preferredID, row.name)});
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

// The constant defaults of the table, which reads fall back to while a key holds nothing.
std::map<std::string, DefaultsValue> registeredDefaults() {
    std::map<std::string, DefaultsValue> registered;
    const auto add = [&registered](const auto& entry) {
        if (auto value = persisted::registered(entry)) {
            registered.emplace(persisted::key(entry), std::move(*value));
        }
    };
    std::apply([&add](const auto&... entry) { (add(entry), ...); }, setting::stored);
    return registered;
}

} // namespace

template <typename Entry> void AppStore::load(const Entry& entry, Workspace&) {
    slot(entry) = persisted::read(defaults_, entry);
}

// A threshold never set follows the preset of the sensitivity read before it.
template <setting::Key K> void AppStore::load(const setting::Threshold<K>& entry, Workspace&) {
    const auto preset = static_cast<std::size_t>(value(setting::sensitivity));
    slot(entry) = persisted::read(defaults_, entry, setting::presets[preset]);
}

// A list that cannot be read is replaced by the default actions, at once.
template <setting::Key K>
void AppStore::load(const setting::ActionList<K>& entry, Workspace& workspace) {
    std::optional<std::vector<ShakeAction>> list = persisted::read(defaults_, entry);
    if (!list && defaults_.holdsAnyValue(persisted::key(entry))) {
        // The user's list is replaced below: keep its text where they can find it first.
        defaults_.keepBeforeReplacing(persisted::key(entry));
    }
    slot(entry) = list ? std::move(*list) : defaultActions(workspace, entry.defaults);
    persisted::write(defaults_, entry, slot(entry));
}

AppStore::AppStore(DefaultsDomain& defaults, Workspace& workspace, LoginItem& loginItem)
    : defaults_(defaults), loginItem_(loginItem) {
    firstLaunch_ = !persisted::read(defaults_, setting::initialized);
    defaults_.registerDefaults(registeredDefaults());
    std::apply([this, &workspace](const auto&... entry) { (load(entry, workspace), ...); },
               setting::stored);
    persisted::write(defaults_, setting::initialized, true);
}

QColor AppStore::glowColor() const {
    static const std::uint32_t defaultRGB = *parseHex32(setting::glowHex.defaultValue);
    auto rgb = parseHex32(glowHex()).value_or(defaultRGB);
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
