#pragma once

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

} // namespace kvip
