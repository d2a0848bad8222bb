#pragma once

#include <QString>
#include <QStringList>

namespace kvip::testing {

// What a command printed on its standard output (trimmed) and how it ended.
struct CommandResult {
    int exitCode = -1; // -1 when it did not start, crashed or outlived its time
    QString output;
    bool ok() const { return exitCode == 0; }
};

// Runs a tool of the session (xdotool, xwininfo, setxkbmap, …) to its end.
CommandResult runCommand(const QString& program, const QStringList& arguments,
                         int timeoutMs = 15000);

} // namespace kvip::testing
