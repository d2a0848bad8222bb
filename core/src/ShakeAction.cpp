/*
 * Turns shake actions and their modifiers into JSON and back. One table gives each modifier its
 * stored name, title and symbol, and lookup by stored name goes through that table too. Reading a
 * list is all or nothing, though members with unknown names are ignored. App IDs are brought to
 * their canonical form on reading; writing stores them as they stand.
 */
#include "kvip/core/ShakeAction.hpp"

#include "StrictJson.hpp"
#include "kvip/core/AppID.hpp"

#include <nlohmann/json.hpp>

namespace kvip {

namespace {

struct ModifierNames {
    // This text is what stored lists contain and what reading looks for, so changing it makes
    // older lists unreadable. The title and symbol do not enter the JSON.
    std::string_view rawValue;
    std::string_view title;
    std::string_view symbol;
};

// Indexed by the enumeration's value, in declaration order.
constexpr std::array<ModifierNames, 4> modifierNames = {{
    {"none", "Ingen", ""},
    {"option", "\u2325 Option", "\u2325"},
    {"command", "\u2318 Command", "\u2318"},
    {"control", "\u2303 Control", "\u2303"},
}};

// The index is not checked: each enumerator needs its own row in the table, at the position of its
// value.
const ModifierNames& namesOf(ShakeAction::Modifier modifier) {
    return modifierNames[static_cast<std::size_t>(modifier)];
}

} // namespace

// modifierFromRawValue() searches this list, so a modifier left out here could be written but not
// read back.
const std::array<ShakeAction::Modifier, 4> ShakeAction::allCases = {
    Modifier::none, Modifier::option, Modifier::command, Modifier::control};

std::string_view rawValue(ShakeAction::Modifier modifier) {
    return namesOf(modifier).rawValue;
}
std::string_view title(ShakeAction::Modifier modifier) {
    return namesOf(modifier).title;
}
std::string_view symbol(ShakeAction::Modifier modifier) {
    return namesOf(modifier).symbol;
}

// The match is exact, including case; an unknown name gives no modifier, not Modifier::none.
std::optional<ShakeAction::Modifier> modifierFromRawValue(std::string_view raw) {
    for (const auto modifier : ShakeAction::allCases)
        if (rawValue(modifier) == raw)
            return modifier;
    return std::nullopt;
}

// The record's member for the app ID keeps its first name, "bundleID": stored action lists use it.
nlohmann::json toJson(const ShakeAction& action) {
    nlohmann::json record = nlohmann::json::object();
    record["modifier"] = rawValue(action.modifier);
    // Absent values are left out instead of being written as null; actionFromJson() reads both
    // alike.
    if (action.keyCode)
        record["keyCode"] = *action.keyCode;
    if (action.appID)
        record["bundleID"] = *action.appID;
    return record;
}

std::optional<ShakeAction> actionFromJson(const nlohmann::json& json) {
    if (!json.is_object())
        return std::nullopt;
    const auto modifierMember = json.find("modifier");
    if (modifierMember == json.end() || !modifierMember->is_string())
        return std::nullopt;
    const auto modifier = modifierFromRawValue(modifierMember->get_ref<const std::string&>());
    if (!modifier)
        return std::nullopt;
    ShakeAction action{*modifier, std::nullopt, std::nullopt};

    // A null member means the same as a missing one.
    if (const auto keyCode = json.find("keyCode"); keyCode != json.end() && !keyCode->is_null()) {
        // The bounds are those of the 16-bit field, so the cast below loses nothing; 65536 or -1
        // rejects the record.
        const auto code = readWholeNumber(*keyCode, 0, 65535);
        if (!code)
            return std::nullopt;
        action.keyCode = static_cast<std::uint16_t>(*code);
    }
    if (const auto appID = json.find("bundleID"); appID != json.end() && !appID->is_null()) {
        if (!appID->is_string())
            return std::nullopt;
        // "org.example.App.desktop" and "org.example.App" end up as the same ID.
        action.appID = canonicalAppID(appID->get_ref<const std::string&>());
    }
    return action;
}

std::string encodeActions(const std::vector<ShakeAction>& actions) {
    // Made an array explicitly so that an empty list is written as [] and not as null, which
    // decodeActions() refuses.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& action : actions)
        list.push_back(toJson(action));
    return writeCompactJson(list);
}

std::optional<std::vector<ShakeAction>> decodeActions(std::string_view text) {
    // An empty array gives an empty list, which callers can tell from the nullopt of unreadable
    // text.
    const auto document = parseJsonDocument(text);
    if (!document || !document->is_array())
        return std::nullopt;
    std::vector<ShakeAction> actions;
    actions.reserve(document->size());
    for (const auto& record : *document) {
        auto action = actionFromJson(record);
        if (!action)
            return std::nullopt; // one unreadable record spoils the whole list
        actions.push_back(std::move(*action));
    }
    return actions;
}

} // namespace kvip
