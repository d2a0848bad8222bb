#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvip {

// One action: hold `modifier` (and the key `keyCode`, when set) while shaking to open the
// application `appID`.
struct ShakeAction {
    // The modifiers by their Mac keyboard names: `option` is Alt, `command` the Super (Windows)
    // key, `control` Ctrl.
    enum class Modifier : std::uint8_t { none, option, command, control };

    Modifier modifier = Modifier::none;
    // A key position code of the ANSI layout (A 0, S 1, … M 46), whatever the active layout.
    std::optional<std::uint16_t> keyCode = std::nullopt;
    // The application's desktop-file ID: its desktop entry's file name without ".desktop".
    std::optional<std::string> appID = std::nullopt;

    bool operator==(const ShakeAction&) const = default;

    // The four modifiers in their on-screen order.
    static const std::array<Modifier, 4> allCases;
};

std::string_view rawValue(ShakeAction::Modifier modifier);
std::optional<ShakeAction::Modifier> modifierFromRawValue(std::string_view raw);
std::string_view title(ShakeAction::Modifier modifier);  // "Ingen", "⌥ Option", ...
std::string_view symbol(ShakeAction::Modifier modifier); // "", "⌥", "⌘", "⌃"

// One record as a JSON object; absent members are left out.
nlohmann::json toJson(const ShakeAction& action);
// Strict reading of one record; none when it is unreadable.
std::optional<ShakeAction> actionFromJson(const nlohmann::json& json);

// The stored list: compact UTF-8 JSON text of an array of records.
std::string encodeActions(const std::vector<ShakeAction>& actions);
// None when the text is not a readable array or any one record is unreadable. Never throws.
std::optional<std::vector<ShakeAction>> decodeActions(std::string_view text);

} // namespace kvip
