/*
 * Chooses the action that a modifier and the held keys call for, and finds the entries of an
 * action list that repeat an earlier one. Entries are the same when modifier and key code agree,
 * so two that open different apps still count as duplicates. As match() takes the first fitting
 * entry, a later duplicate is never chosen.
 */
#include "kvip/core/ActionMatcher.hpp"

#include <algorithm>

namespace kvip::ActionMatcher {

std::optional<ShakeAction> match(const std::vector<ShakeAction>& actions,
                                 ShakeAction::Modifier modifier,
                                 const std::unordered_set<std::uint16_t>& heldKeys) {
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
    // The range check comes first because the iterator arithmetic below is defined only inside the
    // list; an index such as -1 is simply no duplicate.
    if (index < 0 || index >= static_cast<std::int64_t>(actions.size()))
        return false;
    const auto target = actions.begin() + index;
    return std::any_of(actions.begin(), target, [&](const ShakeAction& earlier) {
        return earlier.modifier == target->modifier && earlier.keyCode == target->keyCode;
    });
}

std::vector<bool> duplicates(const std::vector<ShakeAction>& actions) {
    // One key per combination: the modifier's raw value above 17 bits of optional key code.
    const auto combination = [](const ShakeAction& action) {
        // Bit 16 marks a key code as present, so code 0 gives 0x10000 and stays apart from no
        // code. Modifier value 1 with code 5 becomes 0x30005.
        const std::uint32_t key = action.keyCode ? 0x10000u | *action.keyCode : 0u;
        return static_cast<std::uint64_t>(action.modifier) << 17 | key;
    };
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(actions.size());
    std::vector<bool> flags;
    flags.reserve(actions.size());
    // insert() gives false for a combination already seen, so the first of several equals stays
    // unflagged.
    for (const ShakeAction& action : actions)
        flags.push_back(!seen.insert(combination(action)).second);
    return flags;
}

} // namespace kvip::ActionMatcher
