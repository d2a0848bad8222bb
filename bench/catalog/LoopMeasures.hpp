#pragma once

// What the catalogue benchmarks measure while they serve the main thread's event loop: the
// process's CPU time, its heap and resident size, and waiting for a condition with the loop
// running.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace kvip::bench {

// User and system time of the whole process, in seconds.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of the calling thread, in seconds.
inline double threadCpuSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// The heap in use (every arena and the large blocks malloc maps on their own), in MB.
inline double heapInUseMB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The heap malloc holds from the system, used or free, in MB.
inline double heapHeldMB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.arena + info.hblkhd) / (1024.0 * 1024.0);
}

// The resident size of the process, in MB.
inline double residentMB() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Serves the event loop until `done` holds or `limitMs` passes; the time it took, or -1. `done`
// is asked after each turn of the loop and at least every 20 ms.
inline qint64 serveUntil(const std::function<bool()>& done, int limitMs) {
    QTimer wake;
    wake.start(20);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            return -1;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return clock.elapsed();
}

inline void serveFor(int ms) {
    serveUntil([] { return false; }, ms);
}

} // namespace kvip::bench
