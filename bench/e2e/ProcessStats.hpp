#pragma once

#include <QString>
#include <optional>

namespace kvip::e2e {

// What /proc tells about a process, summed over its threads where that applies.
struct ProcessStats {
    double cpuSeconds = 0;         // user + system time
    long long contextSwitches = 0; // voluntary + involuntary, every thread: the wake-ups
    double residentMB = 0;         // VmRSS
};

std::optional<ProcessStats> processStats(qint64 pid);
// Whether some process has `argument` among its command-line arguments.
bool processWithArgument(const QString& argument);

} // namespace kvip::e2e
