#pragma once

#include "kvip/core/ShakeAction.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace kvip {

// What a shake comes to. The runner asks it for every completed shake and the glow, while a
// gesture is under way, asks whether shakes are refused: one rule for both.
enum class ShakeOutcome : std::uint8_t {
    disabled, // detection is off
    ignored,  // the application in front is on the ignore list
    noAction, // no action fits what was held
    action,   // ShakeDecision::action is the one to run
};

struct ShakeDecision {
    ShakeOutcome outcome = ShakeOutcome::noAction;
    std::optional<ShakeAction> action; // with the outcome `action` only
    bool operator==(const ShakeDecision&) const = default;
};

// Why shakes are refused now: detection off, or the application in front on the ignore list
// (the ID compared exactly, case-sensitively; with no front ID nothing is ignored). None when
// they count.
std::optional<ShakeOutcome> shakeRefusal(bool enabled, const std::optional<std::string>& frontAppID,
                                         const std::vector<std::string>& ignoredAppIDs);

// Which of `codes` (key codes, in list order) are held now.
using HeldLetters =
    std::function<std::unordered_set<std::uint16_t>(const std::vector<std::uint16_t>& codes)>;

// The decision for a shake completed with `modifier` held: refused (shakeRefusal), else the
// action that ActionMatcher::match chooses. `heldLetters` is asked only when the shake is not
// refused and actions of that modifier have letters, with their key codes in list order (a code
// used twice listed twice); otherwise no letter counts as held.
ShakeDecision decideShake(bool enabled, const std::optional<std::string>& frontAppID,
                          const std::vector<std::string>& ignoredAppIDs,
                          const std::vector<ShakeAction>& actions, ShakeAction::Modifier modifier,
                          const HeldLetters& heldLetters);

} // namespace kvip
