#pragma once

#include <QString>
#include <string>

namespace kvip {

// How the program names itself to the desktop: its desktop-file ID and its system-log tag.
inline constexpr const char* programApplicationID = "dk.kvip.KvipAI";
inline constexpr const char* programLogIdentifier = "kvip-ai";
// The program's name on PATH once installed.
inline constexpr const char* programCommand = "kvip-ai";

// The absolute path of the running binary (what start at login runs, what the GNOME extension
// checks); the log tag when it cannot be read.
std::string runningProgram();

// A folder shipped with the program (the GNOME Shell extension's variants, the KWin script):
// `name` under <prefix>/share/kvip-ai beside an installed program, or in the build tree next to
// the program's own folder; the first of the two that holds `marker` (a file inside it), else
// empty.
QString shippedFolder(const QString& name, const QString& marker);

} // namespace kvip
