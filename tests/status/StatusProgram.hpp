#pragma once

#include "kvip/fakes/FakePlatform.hpp"
#include "status/StatusController.hpp"

namespace kvip::testing {

// The tray item as the shell assembles it, over the fake platform and an in-memory store.
struct StatusProgram {
    explicit StatusProgram(bool embeddingTray = false)
        : trayKnown((platform.trayProbe.present = embeddingTray, true)) {}

    fakes::FakePlatform platform;
    bool trayKnown; // set before the controller looks for a tray
    fakes::InMemoryDefaults defaults;
    AppStore store{defaults, platform.workspace, platform.loginItem};
    AppCatalog catalog{platform.workspace};
    StatusController controller{store,           catalog,      platform.workspace,
                                platform.layout, platform.log, &platform.trayProbe};
};

} // namespace kvip::testing
