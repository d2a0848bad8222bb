#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

// Every persisted setting, each written once: its key, its type (the type of its default), its
// default and, for the numbers a slider or a preset sets, its range and step. The store's
// readers, clamps and setters, the settings window's sliders, the sensitivity presets and
// kvip-replay's defaults read them from here.
namespace kvip::setting {

template <typename T> struct Plain {
    std::string_view key;
    T defaultValue;
};

template <typename T> struct Ranged {
    std::string_view key;
    T defaultValue;
    T minimum;
    T maximum;
    T step;

    // A value outside the range is moved to its nearer end (a NaN stays as it is).
    constexpr T clamped(T value) const { return std::clamp(value, minimum, maximum); }
};

// A setting whose default is not a constant (the action list, the ignored applications).
struct Keyed {
    std::string_view key;
};

inline constexpr Plain<bool> enabled{"enabled", true};
// The index of the preset: 0 "Lav", 1 "Mellem", 2 "Høj".
inline constexpr Ranged<std::int64_t> sensitivity{"sensitivity", 1, 0, 2, 1};
// The stroke thresholds; their defaults are the "Mellem" preset.
inline constexpr Ranged<double> minDistance{"minDistance", 100.0, 40.0, 260.0, 5.0}; // points
inline constexpr Ranged<double> minSpeed{"minSpeed", 1.2, 0.3, 2.5, 0.1}; // points per ms
// The time in which three reversals must fall (the engine's own default is shorter).
inline constexpr Ranged<double> timeWindow{"timeWindow", 1.2, 0.5, 2.0, 0.1}; // seconds
inline constexpr Plain<bool> glowEnabled{"glowEnabled", true};
// The glow's colour as six hexadecimal digits, RRGGBB.
inline constexpr Plain<std::string_view> glowHex{"glowHex", "FF7A1A"};
// The action list as UTF-8 JSON data; without it the store ties the default actions.
inline constexpr Keyed actions{"actions"};
// Desktop-file IDs of the applications in front of which shakes are ignored; none by default.
// The stored key keeps its first name ("bundle" IDs): users' settings files rely on it.
inline constexpr Keyed ignoredAppIDs{"ignoredBundleIDs"};
// Set once the store has started on this settings file; unset means a first launch.
inline constexpr Plain<bool> initialized{"initialized", false};

} // namespace kvip::setting
