#include "pipeline/ActionRunner.hpp"

#include "kvip/core/ShakeDecision.hpp"
#include "kvip/platform/ModifierFlags.hpp"
#include "pipeline/ApplicationOpener.hpp"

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

void ActionRunner::handleShake(std::uint64_t modifierFlags,
                               const std::optional<std::string>& frontAppID) {
    const auto modifier = shakeModifier(modifierFlags);
    if (!modifier) {
        return;
    }
    const ShakeDecision decision =
        decideShake(store_.enabled(), frontAppID, store_.ignoredAppIDs(), store_.actions(),
                    *modifier, [this](const std::vector<std::uint16_t>& codes) {
                        // Never read without the access.
                        return keys_.canReadHeldKeys() ? keys_.keysDown(codes)
                                                       : std::unordered_set<std::uint16_t>{};
                    });
    if (decision.action && decision.action->appID) {
        ApplicationOpener::open(workspace_, log_, *decision.action->appID);
    }
}

} // namespace kvip
