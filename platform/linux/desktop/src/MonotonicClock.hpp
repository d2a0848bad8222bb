#pragma once

#include "kvip/platform/Clock.hpp"

namespace kvip {

// CLOCK_MONOTONIC, the clock X server timestamps count on.
class MonotonicClock : public Clock {
public:
    double now() const override;
};

} // namespace kvip
