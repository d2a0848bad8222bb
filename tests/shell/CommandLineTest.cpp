/*
 * Checks how CommandLine::parse turns an argument list into flags and a trace file name, and what
 * the version text contains. Helpers build the expected values, each from a default CommandLine
 * with one field set. A table pairs them with arguments, and one loop compares the two.
 */
#include "shell/CommandLine.hpp"

#include <gtest/gtest.h>

using kvip::CommandLine;

namespace {

struct Case {
    const char* name;
    QStringList arguments;
    CommandLine expected;
};

CommandLine help() {
    CommandLine line;
    line.help = true;
    return line;
}
CommandLine version() {
    CommandLine line;
    line.version = true;
    return line;
}
CommandLine trace(const char* file) {
    CommandLine line;
    line.recordTrace = QString::fromUtf8(file);
    return line;
}
CommandLine installExtension() {
    CommandLine line;
    line.installGnomeExtension = true;
    return line;
}
CommandLine missingFile() {
    CommandLine line;
    line.missingTraceFile = true;
    return line;
}

} // namespace

TEST(CommandLine, RecognisesItsOptionsAndIgnoresTheRest) {
    // An expected {} is a default CommandLine, so "--helpme" must not count as "--help".
    // "--record-trace" takes the next argument as it stands: followed by "--settings", it yields a
    // file of that name.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"help", {"--help"}, help()},
        {"short help", {"-h"}, help()},
        {"version", {"--version"}, version()},
        {"settings is the window's business", {"--settings"}, {}},
        {"unknown options and files", {"--verbose", "file.txt", "-x"}, {}},
        {"prefix of an option", {"--helpme", "--version2"}, {}},
        {"trace file after the option", {"--record-trace", "gesture.csv"}, trace("gesture.csv")},
        {"trace file after =", {"--record-trace=gesture.csv"}, trace("gesture.csv")},
        {"trace file that looks like an option",
         {"--record-trace", "--settings"},
         trace("--settings")},
        {"trace without a file", {"--record-trace"}, missingFile()},
        {"trace with an empty =", {"--record-trace="}, missingFile()},
        {"GNOME extension", {"--install-gnome-extension"}, installExtension()},
        {"prefix of the extension option", {"--install-gnome"}, {}},
    };
    for (const Case& c : cases) {
        // EXPECT lets the remaining rows run after a failure, and the name tells which row it was.
        EXPECT_EQ(CommandLine::parse(c.arguments), c.expected) << c.name;
    }
}

TEST(CommandLine, VersionTextCarriesVersionAndBuild) {
    const QString text = CommandLine::versionText();
    EXPECT_TRUE(text.contains(QStringLiteral(KVIP_VERSION))) << text.toStdString();
    // KVIP_BUILD_NUMBER must be a string literal, since it is joined to "build " at compile time.
    EXPECT_TRUE(text.contains(QStringLiteral("build " KVIP_BUILD_NUMBER))) << text.toStdString();
}
