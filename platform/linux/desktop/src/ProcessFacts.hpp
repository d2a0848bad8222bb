#pragma once

// What /proc tells about a process that owns a window. Every read fails quietly (a process of
// another user, or one that has exited, tells nothing).

#include <optional>
#include <string>
#include <string_view>

namespace kvip::process {

// The value of `name` in the process's start-up environment.
std::optional<std::string> environmentVariable(int pid, std::string_view name);
// The process's executable with symbolic links resolved.
std::optional<std::string> executable(int pid);
// The application ID of a Flatpak sandbox ([Application] name in the sandbox's .flatpak-info).
std::optional<std::string> flatpakID(int pid);
// The desktop-file ID of a Snap application, from the process's cgroup.
std::optional<std::string> snapID(int pid);
// The part of snapID that reads /proc/PID/cgroup text: "snap.NAME.APP.UUID.scope" (or
// "snap.NAME.APP-N.scope") becomes "NAME_APP", snapd's name for the app's desktop file.
std::optional<std::string> snapIDFromCgroup(std::string_view cgroup);

} // namespace kvip::process
