#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kvip {

// What the program was asked to do on its command line. Arguments it does not know are ignored,
// so that a launcher passing its own (a file, a URL) never stops the program from starting.
struct CommandLine {
    bool help = false;
    bool version = false;
    // "--install-gnome-extension": install and enable the GNOME Shell extension, then end.
    bool installGnomeExtension = false;
    // "--record-trace FILE" or "--record-trace=FILE": record pointer events instead of running.
    std::optional<QString> recordTrace;
    // Set when "--record-trace" has no file after it.
    bool missingTraceFile = false;

    bool operator==(const CommandLine&) const = default;

    // `arguments` without the program name.
    static CommandLine parse(const QStringList& arguments);
    static QString helpText();
    static QString versionText();
};

} // namespace kvip
