#pragma once

#include "kvip/platform/SystemLog.hpp"
#include "kvip/platform/Workspace.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kvip::ApplicationOpener {

using Completion =
    std::function<void(std::optional<RunningApplication>, std::optional<PlatformError>)>;

// Brings a running copy to the front or launches the installed one. `completion`, when given,
// runs exactly once on the main thread (at once when the application is not installed).
void open(Workspace& workspace, SystemLog& log, const std::string& appID,
          Completion completion = {});

} // namespace kvip::ApplicationOpener
