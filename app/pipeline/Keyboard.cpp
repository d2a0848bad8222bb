/*
 * Maps a key code to the letter it types on the given layout, and joins an action's modifier,
 * letter and the word "kvip" into one label.
 */
#include "pipeline/Keyboard.hpp"

#include <QString>
#include <vector>

namespace kvip::Keyboard {

std::optional<std::string> letter(const KeyboardLayout& layout, std::uint16_t keyCode) {
    auto typed = layout.plainCharacter(keyCode);
    if (!typed) {
        return std::nullopt;
    }
    // QString's case mapping is Unicode's, not the user's locale's.
    auto upper = QString::fromStdString(*typed).toUpper();
    // One UTF-16 unit is required: "ß" becomes "SS" and is refused, as is "É", which lies past
    // "Z".
    if (upper.size() != 1 || upper[0] < QLatin1Char('A') || upper[0] > QLatin1Char('Z')) {
        return std::nullopt;
    }
    return upper.toStdString();
}

std::string label(const KeyboardLayout& layout, const ShakeAction& action) {
    std::vector<std::string> parts;
    if (action.modifier != ShakeAction::Modifier::none) {
        parts.emplace_back(symbol(action.modifier));
    }
    if (action.keyCode) {
        // A key that types no letter on this layout shows as "?".
        parts.push_back(letter(layout, *action.keyCode).value_or("?"));
    }
    parts.emplace_back("kvip");
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) {
            joined += " + ";
        }
        joined += part;
    }
    return joined;
}

} // namespace kvip::Keyboard
