/*
 * Reads the monotonic clock as whole milliseconds, so changes of the wall clock do not disturb it.
 */
#include "kvip/linux/ServerTime.hpp"

#include <time.h>

namespace kvip::x11 {

std::uint64_t monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

} // namespace kvip::x11
