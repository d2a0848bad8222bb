#pragma once

#include "store/AppStore.hpp"

#include <cstdint>

namespace kvip {

// Turns a completed shake into an opened application.
class ActionRunner {
public:
    ActionRunner(AppStore& store, const Services& services);
    void handleShake(std::uint64_t modifierFlags);

private:
    AppStore& store_;
    Services services_;
};

} // namespace kvip
