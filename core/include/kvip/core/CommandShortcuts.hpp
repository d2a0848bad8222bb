#pragma once

namespace kvip {

// The shortcuts of the program's two commands that have one, shown beside them in the status
// menu and answered by the settings window. Spelled as key sequences are in portable text, which
// a desktop's own panel shows as it stands.
inline constexpr char settingsShortcut[] = "Ctrl+,";
inline constexpr char quitShortcut[] = "Ctrl+Q";

} // namespace kvip
