/*
 * Decides whether a shake is refused, finds no action or runs one. The refusals come first, so a
 * refused shake never asks which letters are held. The choice itself is left to
 * ActionMatcher::match().
 */
#include "kvip/core/ShakeDecision.hpp"

#include "kvip/core/ActionMatcher.hpp"

#include <algorithm>

namespace kvip {

std::optional<ShakeOutcome> shakeRefusal(bool enabled, const std::optional<std::string>& frontAppID,
                                         const std::vector<std::string>& ignoredAppIDs) {
    if (!enabled)
        return ShakeOutcome::disabled;
    // With no known front app the ignore list refuses nothing. IDs must match exactly.
    if (frontAppID &&
        std::find(ignoredAppIDs.begin(), ignoredAppIDs.end(), *frontAppID) != ignoredAppIDs.end())
        return ShakeOutcome::ignored;
    return std::nullopt;
}

ShakeDecision decideShake(bool enabled, const std::optional<std::string>& frontAppID,
                          const std::vector<std::string>& ignoredAppIDs,
                          const std::vector<ShakeAction>& actions, ShakeAction::Modifier modifier,
                          const HeldLetters& heldLetters) {
    if (const auto refused = shakeRefusal(enabled, frontAppID, ignoredAppIDs))
        return ShakeDecision{*refused, std::nullopt};
    // Only key codes of actions with this modifier can affect the choice; a code may appear twice.
    std::vector<std::uint16_t> codes;
    for (const ShakeAction& action : actions)
        if (action.modifier == modifier && action.keyCode)
            codes.push_back(*action.keyCode);
    // With no codes to ask about, heldLetters is not called, and match() can only find a plain
    // action.
    const std::unordered_set<std::uint16_t> held =
        codes.empty() ? std::unordered_set<std::uint16_t>{} : heldLetters(codes);
    auto chosen = ActionMatcher::match(actions, modifier, held);
    if (!chosen)
        return ShakeDecision{ShakeOutcome::noAction, std::nullopt};
    return ShakeDecision{ShakeOutcome::action, std::move(chosen)};
}

} // namespace kvip
