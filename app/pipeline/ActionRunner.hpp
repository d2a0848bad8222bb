#pragma once

#include "kvip/platform/KeyState.hpp"
#include "kvip/platform/SystemLog.hpp"
#include "kvip/platform/Workspace.hpp"
#include "store/AppStore.hpp"

#include <cstdint>

namespace kvip {

// Turns a completed shake into an opened application.
class ActionRunner {
public:
    ActionRunner(AppStore& store, Workspace& workspace, KeyState& keys, SystemLog& log);
    void handleShake(std::uint64_t modifierFlags);

private:
    AppStore& store_;
    Workspace& workspace_;
    KeyState& keys_;
    SystemLog& log_;
};

} // namespace kvip
