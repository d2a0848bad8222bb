#pragma once

// CPU time and voluntary context switches (wake-ups) of the process's main thread, from
// /proc: readable from any thread, so an idle main thread can be watched without waking it.

#include <cstdint>

namespace kvip::bench {

struct ThreadStats {
    std::int64_t cpuNs = 0;
    std::int64_t wakeUps = 0;
};

ThreadStats mainThreadStats();

} // namespace kvip::bench
