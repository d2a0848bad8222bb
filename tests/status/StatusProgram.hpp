#pragma once

#include "kvip/testsupport/StoreOverFakes.hpp"
#include "status/StatusController.hpp"

namespace kvip::testing {

// The tray item as the shell assembles it, over the fake platform and an in-memory store.
struct StatusProgram : StoreOverFakes {
    explicit StatusProgram(bool embeddingTray = false)
        : trayKnown((platform.trayProbe.present = embeddingTray, true)) {}

    bool trayKnown; // set before the controller looks for a tray
    AppCatalog catalog{platform.workspace};
    StatusController controller{store,           catalog,      platform.workspace,
                                platform.layout, platform.log, &platform.trayProbe};
};

} // namespace kvip::testing
