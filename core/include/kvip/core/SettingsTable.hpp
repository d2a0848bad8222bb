#pragma once

#include "kvip/core/ShakeAction.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// Every persisted key, each written once: its key, its kind (which says the type of its value
// and how it is read and written), its default and, for a number, its range, step and unit.
// The store registers, reads, limits and writes the settings of `stored` by iterating over it;
// the settings window's sliders and facts, the sensitivity presets and kvip-replay read their
// values from here.
namespace kvip::setting {

// A key as a template argument: each entry is a type of its own, by which the store finds the
// entry's value.
template <std::size_t N> struct Key {
    char text[N];
    constexpr Key(const char (&key)[N]) { std::copy_n(key, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// A switch.
template <Key K> struct Flag {
    using Value = bool;
    static constexpr std::string_view key = K.view();
    bool defaultValue;
};

// Text, kept as it is stored.
template <Key K> struct Text {
    using Value = std::string;
    static constexpr std::string_view key = K.view();
    std::string_view defaultValue;
};

// A number with its range, the step a slider moves it by, and how it is shown: `decimals`
// digits after the comma (none: the whole number, cut toward zero), then `unit`.
template <typename T> struct Range {
    using Value = T;
    T defaultValue;
    T minimum;
    T maximum;
    T step;
    std::string_view unit;
    int decimals;

    // A value outside the range is moved to its nearer end (a NaN stays as it is).
    constexpr T clamped(T value) const { return std::clamp(value, minimum, maximum); }
};

// A number stored under its key and limited to its range when read; a value assigned is kept as
// it is (every control that writes one stays inside the range).
template <typename T, Key K> struct Number : Range<T> {
    static constexpr std::string_view key = K.view();
};

// The sensitivity presets: each sets both stroke thresholds at once.
struct Preset {
    std::string_view label;
    double minDistance; // points
    double minSpeed;    // points per millisecond
};
inline constexpr std::array<Preset, 3> presets{{
    {"Lav", 140.0, 1.6},
    {"Mellem", 100.0, 1.2},
    {"Høj", 70.0, 0.9},
}};

// A stroke threshold: a number that, while its key holds nothing, follows the preset that the
// stored sensitivity picks (so it is never registered); its default is the default preset's.
template <Key K> struct Threshold : Range<double> {
    static constexpr std::string_view key = K.view();
    double Preset::* fromPreset;
};

// Desktop-file IDs, the same with or without their ".desktop"; none by default.
template <Key K> struct AppIDList {
    using Value = std::vector<std::string>;
    static constexpr std::string_view key = K.view();
};

// An action of a first start (or of a list that cannot be read), tied to the application with
// the ID `preferredID` where the system knows it, otherwise to the first installed application
// named exactly `name`, otherwise to none.
struct DefaultAction {
    ShakeAction::Modifier modifier;
    std::string_view preferredID;
    std::string_view name;
};

// The action list as UTF-8 JSON data. Without a readable list the store ties the default
// actions, and writes the list back at once.
template <Key K> struct ActionList {
    using Value = std::vector<ShakeAction>;
    static constexpr std::string_view key = K.view();
    std::span<const DefaultAction> defaults;
};

inline constexpr Flag<"enabled"> enabled{true};
// A number is given as {default, minimum, maximum, step, unit, decimals}.
// The index of the preset.
inline constexpr Number<std::int64_t, "sensitivity"> sensitivity{
    {1, 0, presets.size() - 1, 1, "", 0}};
inline constexpr Threshold<"minDistance"> minDistance{
    {presets[sensitivity.defaultValue].minDistance, 40.0, 260.0, 5.0, "pt", 0},
    &Preset::minDistance};
inline constexpr Threshold<"minSpeed"> minSpeed{
    {presets[sensitivity.defaultValue].minSpeed, 0.3, 2.5, 0.1, "pt/ms", 1}, &Preset::minSpeed};
// The time in which three reversals must fall (the engine's own default is shorter).
inline constexpr Number<double, "timeWindow"> timeWindow{{1.2, 0.5, 2.0, 0.1, "s", 1}};
inline constexpr Flag<"glowEnabled"> glowEnabled{true};
// The glow's colour as six hexadecimal digits, RRGGBB.
inline constexpr Text<"glowHex"> glowHex{"FF7A1A"};
inline constexpr std::array<DefaultAction, 3> defaultActions{{
    {ShakeAction::Modifier::none, "com.openai.chat", "ChatGPT"},
    {ShakeAction::Modifier::option, "com.anthropic.claudefordesktop", "Claude"},
    {ShakeAction::Modifier::command, "com.apple.Notes", "Notes"},
}};
inline constexpr ActionList<"actions"> actions{defaultActions};
// The applications in front of which shakes are ignored. The key keeps its first name
// ("bundle" IDs): users' settings files rely on it.
inline constexpr AppIDList<"ignoredBundleIDs"> ignoredAppIDs{};

// The settings the store holds, in the order it reads them: each is a value of the store, read
// with store.value(entry) and assigned with store.set(entry, value).
inline constexpr std::tuple stored{enabled,     sensitivity, minDistance, minSpeed,     timeWindow,
                                   glowEnabled, glowHex,     actions,     ignoredAppIDs};

// Kept beside the settings, by the store itself: unset (or not true) means a first launch. Read
// before anything else and set at the end of every start.
inline constexpr Flag<"initialized"> initialized{false};

// Kept by the settings window, not by the store: where the window is is no setting, and moving
// it changes nothing the program applies.
// Set once the window has been centred on its first showing.
inline constexpr Flag<"settingsPositioned"> windowPositioned{false};
// The window's frame as "x y width height" (the key is the window's name).
inline constexpr Text<"KvipAISettings"> windowFrame{""};

} // namespace kvip::setting
