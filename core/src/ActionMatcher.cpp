#include "kvip/core/ActionMatcher.hpp"

#include <algorithm>

namespace kvip::ActionMatcher {

std::optional<ShakeAction> match(const std::vector<ShakeAction>& actions,
                                 ShakeAction::Modifier modifier,
                                 const std::unordered_set<std::uint16_t>& heldKeys, bool enabled,
                                 const std::optional<std::string>& frontBundleID,
                                 const std::unordered_set<std::string>& ignored) {
    if (!enabled)
        return std::nullopt;
    if (frontBundleID && ignored.contains(*frontBundleID))
        return std::nullopt;

    const auto isCandidate = [&](const ShakeAction& a) { return a.modifier == modifier; };
    // A held letter wins over a plain action wherever the two stand in the list.
    const auto letterHeld = std::find_if(actions.begin(), actions.end(), [&](const auto& a) {
        return isCandidate(a) && a.keyCode && heldKeys.contains(*a.keyCode);
    });
    if (letterHeld != actions.end())
        return *letterHeld;
    const auto plain = std::find_if(actions.begin(), actions.end(),
                                    [&](const auto& a) { return isCandidate(a) && !a.keyCode; });
    if (plain != actions.end())
        return *plain;
    return std::nullopt;
}

bool isDuplicate(std::int64_t index, const std::vector<ShakeAction>& actions) {
    if (index < 0 || index >= static_cast<std::int64_t>(actions.size()))
        return false;
    const auto target = actions.begin() + index;
    return std::any_of(actions.begin(), target, [&](const ShakeAction& earlier) {
        return earlier.modifier == target->modifier && earlier.keyCode == target->keyCode;
    });
}

} // namespace kvip::ActionMatcher
