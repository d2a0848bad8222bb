#pragma once

#include "kvip/platform/SystemLog.hpp"
#include "kvip/platform/Workspace.hpp"

#include <string>

namespace kvip::ApplicationOpener {

// Brings the application to the front or launches it (Workspace::open) and logs what fails.
// `completion`, when given, runs exactly once on the main thread: at once, before open returns,
// when the application is not installed; later with what the desktop reported otherwise.
void open(Workspace& workspace, SystemLog& log, const std::string& appID,
          OpenCompletion completion = {});

} // namespace kvip::ApplicationOpener
