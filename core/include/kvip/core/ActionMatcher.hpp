#pragma once

#include "kvip/core/ShakeAction.hpp"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace kvip::ActionMatcher {

// The action for a shake made with `modifier` and the letter keys `heldKeys`: the first of that
// modifier whose letter is held, else the first of it without a letter, else none. Whether
// shakes count at all is decideShake's question (ShakeDecision.hpp).
std::optional<ShakeAction> match(const std::vector<ShakeAction>& actions,
                                 ShakeAction::Modifier modifier,
                                 const std::unordered_set<std::uint16_t>& heldKeys);

// True when an earlier action has the same modifier and the same letter.
bool isDuplicate(std::int64_t index, const std::vector<ShakeAction>& actions);
// isDuplicate for every index at once, in one pass over the list.
std::vector<bool> duplicates(const std::vector<ShakeAction>& actions);

} // namespace kvip::ActionMatcher
