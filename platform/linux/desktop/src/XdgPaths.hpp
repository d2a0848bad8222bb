#pragma once

// Base directories of the XDG Base Directory and Desktop Entry specifications.

#include <optional>
#include <string>
#include <vector>

namespace kvip::xdg {

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute (UserDirectories, whose
// resolution every path of the program shares). Read on every call.
std::string configHome();
// $XDG_CONFIG_DIRS, or /etc/xdg.
std::vector<std::string> configDirs();
// The folders GIO looks up desktop entries in, in precedence order: the applications/ folders
// of the data home and of every data dir, as GLib read them at its first use.
std::vector<std::string> applicationFolders();
// The desktop-file ID (without ".desktop") that a file at `path` has by its place in the first
// applications folder that holds it; none when no folder holds it or the name does not end in
// ".desktop".
std::optional<std::string> desktopIDForPath(const std::string& path);

} // namespace kvip::xdg
