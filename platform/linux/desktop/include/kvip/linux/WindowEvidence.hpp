#pragma once

// The readers of what windows, their processes and desktop entries say about the application
// a window belongs to. All of it is text that other programs control, so these take any bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvip {

struct WindowClassNames {
    std::string instance;
    std::string windowClass;
    bool operator==(const WindowClassNames&) const = default;
};

// WM_CLASS as ICCCM stores it: the instance and the class, each ended by a NUL.
WindowClassNames windowClassNames(std::string_view property);

// The form in which IDs and window classes match regardless of letter case: Unicode case
// folding, after bytes that are no UTF-8 have been replaced (folding reads UTF-8 only).
std::string foldedForMatching(std::string_view text);

// The last part of a program's path, by which Exec programs and process executables match.
std::string programName(std::string_view program);

// The desktop-file ID that _KDE_NET_WM_DESKTOP_FILE names: an ID, with or without ".desktop",
// or the absolute path of the entry in an applications folder.
std::optional<std::string> desktopIDFromKdeProperty(const std::string& value);

// The arguments an entry's Exec line gives its program (the program itself left out), with
// the field codes (%f, %U, %i …) removed and "%%" read as "%"; empty when the line cannot be
// split into words.
std::vector<std::string> execArguments(std::string_view exec);

// Which of several entries whose Exec program is a process's executable claim its window,
// given each entry's Exec arguments and the arguments the process was started with: an entry
// whose arguments all begin the process's claims it, the one with most arguments winning and a
// tie claiming nothing; when none such matches, the entries without arguments claim it. One
// entry alone claims the window whatever its arguments (a copy started another way, or with
// other flags, is still that program). Returns positions in `entryArguments`.
std::vector<std::size_t> programClaims(const std::vector<std::vector<std::string>>& entryArguments,
                                       const std::vector<std::string>& processArguments);

// What the backend reads of a desktop entry and matches windows by.
struct DesktopEntryFields {
    std::string name;
    std::string startupWMClass;
    std::string executable;
    std::vector<std::string> arguments;
    bool shown = false;
    std::string foldedID;       // the key of the case-folded ID match
    std::string executableName; // the key of the Exec program match
};

// Reads desktop-entry text as if it were the file `id`.desktop in an applications folder;
// none when it is no valid application entry.
std::optional<DesktopEntryFields> desktopEntryFromText(std::string_view text,
                                                       const std::string& id);

} // namespace kvip

namespace kvip::process {

// The value of `name` in /proc/PID/environ text (NUL-separated assignments).
std::optional<std::string> environmentValue(std::string_view environment, std::string_view name);
// The arguments in /proc/PID/cmdline text (each ended by a NUL), the program's own name first.
std::vector<std::string> commandLineArguments(std::string_view cmdline);
// The application ID of a Flatpak sandbox from its .flatpak-info text ([Application] name).
std::optional<std::string> flatpakIDFromInfo(std::string_view info);
// The Snap desktop-file ID in /proc/PID/cgroup text: "snap.NAME.APP.UUID.scope" (or
// "snap.NAME.APP-N.scope") becomes "NAME_APP", snapd's name for the app's desktop file.
std::optional<std::string> snapIDFromCgroup(std::string_view cgroup);

} // namespace kvip::process
