#pragma once

// What /proc tells about a process that owns a window. Every read fails quietly (a process of
// another user, or one that has exited, tells nothing).

#include "kvip/linux/WindowEvidence.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvip::process {

// The value of `name` in the process's start-up environment.
std::optional<std::string> environmentVariable(int pid, std::string_view name);
// The process's executable with symbolic links resolved.
std::optional<std::string> executable(int pid);
// The program a command would run: found through PATH unless it names a path, links resolved;
// none when there is no such executable.
std::optional<std::string> programPath(const std::string& command);
// The arguments the process was started with, its program's name first (as it may have
// rewritten them since).
std::optional<std::vector<std::string>> commandLine(int pid);
// The application ID of a Flatpak sandbox ([Application] name in the sandbox's .flatpak-info).
std::optional<std::string> flatpakID(int pid);
// The desktop-file ID of a Snap application, from the process's cgroup.
std::optional<std::string> snapID(int pid);

} // namespace kvip::process
