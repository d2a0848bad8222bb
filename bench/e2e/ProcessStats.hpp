#pragma once

#include <QString>
#include <map>
#include <optional>

namespace kvip::e2e {

// What /proc tells about a process, summed over its threads where that applies.
struct ProcessStats {
    double cpuSeconds = 0;         // user + system time
    long long contextSwitches = 0; // voluntary + involuntary, every thread: the wake-ups
    double residentMB = 0;         // VmRSS
    std::map<qint64, long long> threadSwitches; // the same per thread id
};

std::optional<ProcessStats> processStats(qint64 pid);
// The wake-ups between two readings of one process, thread by thread: a thread that ended
// meanwhile takes its count with it, which would make the sums' difference too small.
long long wakeupsBetween(const ProcessStats& before, const ProcessStats& after);
// Whether some process has `argument` among its command-line arguments.
bool processWithArgument(const QString& argument);

} // namespace kvip::e2e
