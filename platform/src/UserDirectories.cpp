/*
 * Works out the user's home, configuration, data and runtime folders from environment variables,
 * falling back on the password database for home. Home is settled first because the configuration
 * and data defaults are built from it.
 */
#include "kvip/platform/UserDirectories.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kvip {

namespace {

const char* absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // An empty or relative value counts as unset, so the caller falls back.
    return value && value[0] == '/' ? value : nullptr;
}

std::string passwordDatabaseHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit. The strings in entry point into this buffer,
    // so they are copied out before it goes.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

std::string variableOr(const char* name, const std::string& fallback) {
    const char* value = absoluteVariable(name);
    return value ? std::string(value) : fallback;
}

} // namespace

UserDirectories UserDirectories::current() {
    UserDirectories folders;
    const char* home = absoluteVariable("HOME");
    folders.home = home ? std::string(home) : passwordDatabaseHome();
    // "/" + "/.config" would be "//.config".
    const std::string base = folders.home == "/" ? std::string() : folders.home;
    folders.configHome = variableOr("XDG_CONFIG_HOME", base + "/.config");
    folders.dataHome = variableOr("XDG_DATA_HOME", base + "/.local/share");
    folders.runtime = variableOr("XDG_RUNTIME_DIR", std::string());
    return folders;
}

} // namespace kvip
