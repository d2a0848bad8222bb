#include "pipeline/ActionRunner.hpp"

#include "kvip/core/ActionMatcher.hpp"
#include "kvip/platform/ModifierFlags.hpp"
#include "pipeline/ApplicationOpener.hpp"

#include <algorithm>

namespace kvip {

namespace {

// The one modifier a shake was made with; none when shift or more than one of control, option
// and command is held. Other bits (caps lock among them) do not matter.
std::optional<ShakeAction::Modifier> shakeModifier(std::uint64_t flags) {
    if (flags & ModifierFlag::shift) {
        return std::nullopt;
    }
    int held = 0;
    auto modifier = ShakeAction::Modifier::none;
    for (auto [bit, candidate] :
         {std::pair{ModifierFlag::control, ShakeAction::Modifier::control},
          std::pair{ModifierFlag::option, ShakeAction::Modifier::option},
          std::pair{ModifierFlag::command, ShakeAction::Modifier::command}}) {
        if (flags & bit) {
            ++held;
            modifier = candidate;
        }
    }
    if (held > 1) {
        return std::nullopt;
    }
    return modifier;
}

} // namespace

ActionRunner::ActionRunner(AppStore& store, Workspace& workspace, KeyState& keys, SystemLog& log)
    : store_(store), workspace_(workspace), keys_(keys), log_(log) {}

void ActionRunner::handleShake(std::uint64_t modifierFlags) {
    if (!store_.enabled()) {
        return;
    }
    auto modifier = shakeModifier(modifierFlags);
    if (!modifier) {
        return;
    }

    const auto& ignoredList = store_.ignoredAppIDs();
    auto front = workspace_.frontmostAppID(ignoredList);
    if (front && std::find(ignoredList.begin(), ignoredList.end(), *front) != ignoredList.end()) {
        return;
    }

    std::vector<std::uint16_t> codes;
    for (const auto& action : store_.actions()) {
        if (action.modifier == *modifier && action.keyCode) {
            codes.push_back(*action.keyCode);
        }
    }
    // Key state is read only when a letter could matter, and never without the access.
    std::unordered_set<std::uint16_t> held;
    if (!codes.empty() && keys_.canReadHeldKeys()) {
        held = keys_.keysDown(codes);
    }

    std::unordered_set<std::string> ignored(ignoredList.begin(), ignoredList.end());
    auto chosen =
        ActionMatcher::match(store_.actions(), *modifier, held, store_.enabled(), front, ignored);
    if (chosen && chosen->appID) {
        ApplicationOpener::open(workspace_, log_, *chosen->appID);
    }
}

} // namespace kvip
