#pragma once

#include "kvip/platform/KeyState.hpp"
#include "kvip/platform/SystemLog.hpp"
#include "kvip/platform/Workspace.hpp"
#include "store/AppStore.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace kvip {

// Turns a completed shake into an opened application.
class ActionRunner {
public:
    ActionRunner(AppStore& store, Workspace& workspace, KeyState& keys, SystemLog& log);
    // `modifierFlags` of the event that completed the shake; `frontAppID` the application in
    // front during its gesture (GestureFront).
    void handleShake(std::uint64_t modifierFlags, const std::optional<std::string>& frontAppID);

private:
    AppStore& store_;
    Workspace& workspace_;
    KeyState& keys_;
    SystemLog& log_;
};

} // namespace kvip
