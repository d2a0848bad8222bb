/*
 * Turns the argument list into a CommandLine in one pass from left to right, and supplies the help
 * and version texts. Parsing only records what was asked and acts on nothing. An argument that
 * matches no branch is passed over, which includes "--settings", as the delegate looks for that
 * itself.
 */
#include "shell/CommandLine.hpp"

namespace kvip {

namespace {
const QString recordTraceOption = QStringLiteral("--record-trace");
}

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.help = true;
        } else if (argument == QLatin1String("--version")) {
            line.version = true;
        } else if (argument == QLatin1String("--install-gnome-extension")) {
            line.installGnomeExtension = true;
        } else if (argument == recordTraceOption) {
            if (i + 1 < arguments.size()) {
                // The next argument is the file whatever it looks like, and the increment keeps it
                // from being read as an option: "--record-trace --help" records to "--help" and
                // leaves `help` false.
                line.recordTrace = arguments[++i];
            } else {
                line.missingTraceFile = true;
            }
        } else if (argument.startsWith(recordTraceOption + QLatin1Char('='))) {
            // Skips the 14 characters of the option and the equals sign, so "--record-trace=a.csv"
            // gives "a.csv".
            const QString file = argument.mid(recordTraceOption.size() + 1);
            if (file.isEmpty()) {
                line.missingTraceFile = true;
            } else {
                line.recordTrace = file;
            }
        }
    }
    return line;
}

// Written by hand, so an option added to parse() needs its line here too.
QString CommandLine::helpText() {
    return QStringLiteral(
        "Brug: kvip-ai [--settings] [--record-trace FIL] [--install-gnome-extension]\n"
        "              [--version] [--help]\n"
        "\n"
        "Kvip AI åbner en app, når du vifter hurtigt med markøren fra side til side (et kvip).\n"
        "Programmet kører i systembakken; kører det allerede, vises dets indstillinger.\n"
        "\n"
        "  --settings           vis indstillingsvinduet ved start\n"
        "  --record-trace FIL   optag markørens hændelser i FIL (CSV: time,x,y,event) til\n"
        "                       Ctrl+C; afspil dem med kvip-replay\n"
        "  --install-gnome-extension\n"
        "                       installér og slå GNOME Shell-udvidelsen til, som Kvip AI\n"
        "                       bruger under Wayland (kan kræve, at du logger ind igen)\n"
        "  --version            vis version og build\n"
        "  -h, --help           vis denne hjælp\n");
}

// QStringLiteral needs both macros to be string literals, not bare numbers.
QString CommandLine::versionText() {
    return QStringLiteral("Kvip AI %1 (build %2)\n")
        .arg(QStringLiteral(KVIP_VERSION), QStringLiteral(KVIP_BUILD_NUMBER));
}

} // namespace kvip
