#pragma once

#include "kvip/core/ShakeAction.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace kvip::ActionMatcher {

std::optional<ShakeAction> match(const std::vector<ShakeAction>& actions,
                                 ShakeAction::Modifier modifier,
                                 const std::unordered_set<std::uint16_t>& heldKeys, bool enabled,
                                 const std::optional<std::string>& frontAppID,
                                 const std::unordered_set<std::string>& ignored);

// True when an earlier action has the same modifier and the same letter.
bool isDuplicate(std::int64_t index, const std::vector<ShakeAction>& actions);
// isDuplicate for every index at once, in one pass over the list.
std::vector<bool> duplicates(const std::vector<ShakeAction>& actions);

} // namespace kvip::ActionMatcher
