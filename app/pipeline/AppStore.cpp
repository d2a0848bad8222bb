/*
 * Holds the user's settings in memory and mirrors them to the defaults domain. The constructor
 * registers fallback values, loads every setting, limits the numeric ones to their ranges and
 * fills in default actions where no usable ones are stored. After that each setter updates the
 * field, writes the defaults and then calls onChange, so a listener that reads the store sees the
 * new value. Colours are stored as hexadecimal text and converted on the way in and out.
 */
#include "pipeline/AppStore.hpp"

#include "kvip/core/ShakeEngine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace kvip {

namespace {

constexpr std::uint32_t defaultGlowRGB = 0xFF7A1A;

// The ID to tie a default action to: `preferred` when the system knows it, otherwise the first
// installed application (in the desktop's precedence order) whose name is exactly `name`.
std::optional<std::string> installedDefaultID(Workspace& workspace, const std::string& preferred,
                                              const std::string& name) {
    if (workspace.urlForApplication(preferred)) {
        return preferred;
    }
    // The name must match exactly, case included. When nothing matches, the action is still
    // created, but without an application.
    for (const auto& app : workspace.installedApplications()) {
        if (app.name == name) {
            return app.bundleID;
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
    // The sign is taken off first, so a lone "+" or "-" leaves no digits and is rejected, while
    // "-0" gives 0.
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
        // Checked after every digit: value is at most 0xFFFFFFFF before the next multiplication,
        // so the 64-bit sum cannot wrap however long the text is. Leading zeros do no harm.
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
    // Examples: 0.5 gives 127.5 and so 128, while 1.2 is limited to 1.0 and gives 255.
    return static_cast<int>(
        std::round(std::clamp(static_cast<double>(component), 0.0, 1.0) * 255.0));
}

} // namespace

AppStore::AppStore(DefaultsDomain& defaults, const Services& services)
    : defaults_(defaults), services_(services) {
    // Must be read before the end of this constructor sets "initialized", or no launch would count
    // as the first.
    firstLaunch_ = !defaults_.boolForKey("initialized");
    defaults_.registerDefaults({
        {"enabled", true},
        {"sensitivity", std::int64_t{1}},
        {"timeWindow", 1.2},
        {"glowEnabled", true},
        {"glowHex", std::string("FF7A1A")},
        {"ignoredBundleIDs", std::vector<std::string>{}},
    });
    enabled_ = defaults_.boolForKey("enabled");
    // The limit also protects the array index below: a stored 7 becomes 2, a stored -1 becomes 0.
    sensitivity_ = std::clamp<std::int64_t>(defaults_.integerForKey("sensitivity"), 0, 2);
    const auto& preset = ShakeParameters::presets[static_cast<std::size_t>(sensitivity_)];
    // minDistance and minSpeed are left out of the registered defaults on purpose of this test:
    // while nothing is stored for them, the preset of the loaded sensitivity supplies the value.
    minDistance_ =
        std::clamp(defaults_.holdsAnyValue("minDistance") ? defaults_.doubleForKey("minDistance")
                                                          : preset.minDistance,
                   40.0, 260.0);
    minSpeed_ = std::clamp(defaults_.holdsAnyValue("minSpeed") ? defaults_.doubleForKey("minSpeed")
                                                               : preset.minSpeed,
                           0.3, 2.5);
    timeWindow_ = std::clamp(defaults_.doubleForKey("timeWindow"), 0.5, 2.0);
    glowEnabled_ = defaults_.boolForKey("glowEnabled");
    glowHex_ = defaults_.stringForKey("glowHex").value_or("FF7A1A");
    ignoredBundleIDs_ =
        defaults_.stringArrayForKey("ignoredBundleIDs").value_or(std::vector<std::string>{});
    std::optional<std::vector<ShakeAction>> stored;
    if (auto data = defaults_.dataForKey("actions")) {
        stored = decodeActions(data->bytes);
    }
    // Only absent or undecodable data leads to the default actions; a stored list that decodes is
    // kept as it is, even if it is empty.
    actions_ = stored ? std::move(*stored) : defaultActions(*services_.workspace);
    // Writes the list back at once, so application IDs found for the defaults are stored and the
    // search through installed applications is not repeated at the next launch.
    saveActions();
    defaults_.setBool("initialized", true);
}

void AppStore::setEnabled(bool value) {
    enabled_ = value;
    defaults_.setBool("enabled", value);
    changed();
}

// Changes the level alone; minDistance_ and minSpeed_ keep their values, since the presets are
// consulted only while loading.
void AppStore::setSensitivity(std::int64_t value) {
    sensitivity_ = value;
    defaults_.setInteger("sensitivity", value);
    changed();
}

void AppStore::setMinDistance(double value) {
    minDistance_ = value;
    defaults_.setDouble("minDistance", value);
    changed();
}

void AppStore::setMinSpeed(double value) {
    minSpeed_ = value;
    defaults_.setDouble("minSpeed", value);
    changed();
}

void AppStore::setTimeWindow(double value) {
    timeWindow_ = value;
    defaults_.setDouble("timeWindow", value);
    changed();
}

void AppStore::setGlowEnabled(bool value) {
    glowEnabled_ = value;
    defaults_.setBool("glowEnabled", value);
    changed();
}

void AppStore::setGlowHex(std::string value) {
    glowHex_ = std::move(value);
    defaults_.setString("glowHex", glowHex_);
    changed();
}

void AppStore::setActions(std::vector<ShakeAction> value) {
    actions_ = std::move(value);
    saveActions();
    changed();
}

// `edit` works directly on the live list, and however many changes it makes, they cost one save
// and one notification.
void AppStore::editActions(const std::function<void(std::vector<ShakeAction>&)>& edit) {
    edit(actions_);
    saveActions();
    changed();
}

void AppStore::setIgnoredBundleIDs(std::vector<std::string> value) {
    ignoredBundleIDs_ = std::move(value);
    defaults_.setStringArray("ignoredBundleIDs", ignoredBundleIDs_);
    changed();
}

QColor AppStore::glowColor() const {
    // Text that does not parse gives the default colour but stays in glowHex_. Shorter text is
    // read as a number, so "7A1A" means red 0, green 0x7A, blue 0x1A; anything above the low 24
    // bits is masked off.
    auto rgb = parseHex32(glowHex_).value_or(defaultGlowRGB);
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

void AppStore::setGlowColor(const QColor& color) {
    if (!color.isValid()) {
        return;
    }
    // Extended-range colours keep their components as they are; every other kind converts.
    QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    // Six digits and the terminating zero. componentByte() stays within 0 to 255, so each
    // component takes exactly two digits.
    char hex[7];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", componentByte(rgb.redF()),
                  componentByte(rgb.greenF()), componentByte(rgb.blueF()));
    setGlowHex(hex);
}

// Registers or unregisters only when the current status is not already the wanted one. A status
// that is neither enabled nor notRegistered leads to a call in both directions.
std::optional<PlatformError> AppStore::setLaunchAtLogin(bool on) {
    auto status = services_.loginItem->status();
    std::optional<PlatformError> failure;
    if (on && status != LoginItemStatus::enabled) {
        failure = services_.loginItem->registerItem();
    } else if (!on && status != LoginItemStatus::notRegistered) {
        failure = services_.loginItem->unregisterItem();
    }
    if (failure) {
        // On failure the error goes to the caller and listeners are not notified. When no call was
        // needed, they still are.
        return failure;
    }
    changed();
    return std::nullopt;
}

void AppStore::saveActions() {
    // Encoding cannot fail: text that is not UTF-8 is written with replacement characters.
    defaults_.setData("actions", Data{encodeActions(actions_)});
}

// onChange may be empty. It runs synchronously, inside the setter that caused it.
void AppStore::changed() {
    if (onChange) {
        onChange();
    }
}

} // namespace kvip
