/*
 * Reads /proc to tell what a process has used so far, and whether some process was given an
 * argument. The figures are running totals, so a cost is the difference of two processStats
 * readings; wakeupsBetween takes it thread by thread. A file that cannot be opened reads as empty,
 * which gives nullopt for the main stat file and 0 for a status field.
 */
#include "ProcessStats.hpp"

#include "Desktop.hpp"

#include <QDir>
#include <QFile>

namespace kvip::e2e {

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs getconf on the first call only and keeps the result, or 100 when the output is no positive
// number.
double ticksPerSecond() {
    static const double ticks = [] {
        const double value =
            runCommand(QStringLiteral("getconf"), {QStringLiteral("CLK_TCK")}).output.toDouble();
        return value > 0 ? value : 100.0;
    }();
    return ticks;
}

// The name must match from the start of the line, so "voluntary_ctxt_switches:" does not pick up
// the nonvoluntary line. "VmRSS: 2048 kB" gives 2048.
long long statusField(const QByteArray& status, const char* name) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name)) {
            return line.mid(int(qstrlen(name))).trimmed().split(' ').front().toLongLong();
        }
    }
    return 0;
}

} // namespace

std::optional<ProcessStats> processStats(qint64 pid) {
    const QString base = QStringLiteral("/proc/%1").arg(pid);
    const QByteArray stat = readFile(base + QStringLiteral("/stat"));
    if (stat.isEmpty()) {
        return std::nullopt;
    }
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // The list starts at field 3, so field n is at index n - 3: 14 at 11, 15 at 12.
    ProcessStats stats;
    // utime, stime: fields 14 and 15 (counted from 1, pid first).
    stats.cpuSeconds = (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticksPerSecond();
    stats.residentMB =
        double(statusField(readFile(base + QStringLiteral("/status")), "VmRSS:")) / 1024.0;
    const QDir tasks(base + QStringLiteral("/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray status = readFile(tasks.filePath(task) + QStringLiteral("/status"));
        const long long switches = statusField(status, "voluntary_ctxt_switches:") +
                                   statusField(status, "nonvoluntary_ctxt_switches:");
        stats.contextSwitches += switches;
        stats.threadSwitches[task.toLongLong()] = switches;
    }
    return stats;
}

long long wakeupsBetween(const ProcessStats& before, const ProcessStats& after) {
    long long wakeups = 0;
    for (const auto& [thread, switches] : after.threadSwitches) {
        const auto earlier = before.threadSwitches.find(thread);
        // A thread not seen before counts from 0. From {1: 10, 2: 50} to {1: 15, 3: 4} this gives
        // 5 + 4 = 9, where the sums differ by -41.
        wakeups += switches - (earlier == before.threadSwitches.end() ? 0 : earlier->second);
    }
    return wakeups;
}

bool processWithArgument(const QString& argument) {
    const QByteArray wanted = argument.toLocal8Bit();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!entry.front().isDigit()) {
            continue;
        }
        // NUL bytes separate the arguments, so only a whole argument matches, not a part of one.
        const QList<QByteArray> arguments =
            readFile(proc.filePath(entry) + QStringLiteral("/cmdline")).split('\0');
        if (arguments.contains(wanted)) {
            return true;
        }
    }
    return false;
}

} // namespace kvip::e2e
