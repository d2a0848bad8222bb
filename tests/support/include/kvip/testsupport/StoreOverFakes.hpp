#pragma once

// The ground most tests of the program's parts stand on: the fake platform, an in-memory
// defaults domain and a real store of the settings over them.

#include "kvip/fakes/FakePlatform.hpp"
#include "store/AppStore.hpp"

#include <memory>

namespace kvip::testing {

// The fake platform and an in-memory defaults domain, for tests that make their stores
// themselves.
struct FakePlatformWithDefaults {
    fakes::FakePlatform platform;
    fakes::InMemoryDefaults defaults;

    // A new store over the domain, as each start of the program makes one.
    std::unique_ptr<AppStore> newStore() {
        return std::make_unique<AppStore>(defaults, platform.workspace, platform.loginItem);
    }
};

// The same with one store over them, made before any member of a class built on it.
struct StoreOverFakes : FakePlatformWithDefaults {
    AppStore store{defaults, platform.workspace, platform.loginItem};
};

} // namespace kvip::testing
