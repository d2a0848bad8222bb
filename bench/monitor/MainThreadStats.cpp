/*
 * Reads two running totals for the main thread from procfs; callers subtract an earlier snapshot
 * from a later one, and a file that cannot be opened leaves its total at 0.
 */
#include "MainThreadStats.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace kvip::bench {

ThreadStats mainThreadStats() {
    // The main thread's id is the process id.
    const QString task =
        QStringLiteral("/proc/self/task/%1/").arg(QCoreApplication::applicationPid());
    ThreadStats stats;
    QFile schedstat(task + "schedstat"); // on-CPU nanoseconds first
    if (schedstat.open(QIODevice::ReadOnly))
        stats.cpuNs = schedstat.readAll().split(' ').value(0).toLongLong();
    QFile status(task + "status");
    if (status.open(QIODevice::ReadOnly)) {
        // The pattern also fits the nonvoluntary_ctxt_switches line; match() stops at the first
        // hit, and the kernel prints the voluntary count first.
        const auto match = QRegularExpression(R"(voluntary_ctxt_switches:\s+(\d+))")
                               .match(QString::fromLatin1(status.readAll()));
        stats.wakeUps = match.captured(1).toLongLong();
    }
    return stats;
}

} // namespace kvip::bench
