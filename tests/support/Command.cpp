/*
 * Runs an external program to its end, blocking the caller, and boils its exit down to a
 * CommandResult.
 */
#include "kvip/testsupport/Command.hpp"

#include <QProcess>

namespace kvip::testing {

CommandResult runCommand(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    CommandResult result;
    // Each wait has the whole limit to itself, so 15000 ms can become nearly 30 s.
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return result;
}

} // namespace kvip::testing
