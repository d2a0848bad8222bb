/*
 * Completes the environment by which GLib and D-Bus find applications and the session bus, and
 * tells whether the session is a Wayland one. An empty variable counts as unset throughout. The
 * setup writes with setenv, so it must run before other threads read the environment.
 */
#include "kvip/linux/SessionEnvironment.hpp"
#include "kvip/platform/UserDirectories.hpp"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kvip {

namespace {

bool isDirectory(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The data dirs with each existing sandbox export folder (whose applications/ holds the
// exported entries) put in front, unless listed already.
void addSandboxExports() {
    std::string dirs = environment("XDG_DATA_DIRS");
    // Once set, the variable replaces the built-in default, so the default folders are written
    // out; otherwise adding an export folder would drop them.
    if (dirs.empty())
        dirs = "/usr/local/share:/usr/share";
    const std::vector<std::string> exports{
        UserDirectories::current().dataHome + "/flatpak/exports/share",
        "/var/lib/flatpak/exports/share", "/var/lib/snapd/desktop"};
    std::string added;
    for (const std::string& folder : exports) {
        // Colons at both ends make whole folders match, first and last included: "/a" is found in
        // ":/a:/b:" but not in ":/a/b:".
        const std::string listed = ":" + dirs + ":";
        if (isDirectory(folder + "/applications") &&
            listed.find(":" + folder + ":") == std::string::npos &&
            listed.find(":" + folder + "/:") == std::string::npos)
            added += folder + ":";
    }
    if (!added.empty())
        setenv("XDG_DATA_DIRS", (added + dirs).c_str(), 1);
}

void preventBusAutoLaunch() {
    if (!environment("DBUS_SESSION_BUS_ADDRESS").empty())
        return;
    const std::string runtime = UserDirectories::current().runtime;
    struct stat info{};
    const std::string socket = runtime + "/bus";
    // An empty runtime would make the path "/bus", hence the first test.
    if (!runtime.empty() && stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    else
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

} // namespace

void initializeLinuxBackend() {
    addSandboxExports();
    preventBusAutoLaunch();
}

bool waylandSession() {
    const std::string type = environment("XDG_SESSION_TYPE");
    // A type that is set decides alone: "x11" gives false even when WAYLAND_DISPLAY is set.
    if (!type.empty())
        return type == "wayland";
    return !environment("WAYLAND_DISPLAY").empty();
}

} // namespace kvip
