/*
 * Returns the monotonic time in seconds as a double: 5 s and 250000000 ns give 5.25.
 */
#include "MonotonicClock.hpp"

#include <ctime>

namespace kvip {

double MonotonicClock::now() const {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

} // namespace kvip
