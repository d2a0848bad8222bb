#pragma once

namespace kvip {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a monotonic clock.
    virtual double now() const = 0;
};

} // namespace kvip
