#include "XdgAutostartLoginItem.hpp"

#include "GLibPointers.hpp"
#include "XdgPaths.hpp"

#include <cerrno>
#include <cstring>
#include <glib/gstdio.h>
#include <string_view>

namespace kvip {

namespace {

constexpr const char* group = G_KEY_FILE_DESKTOP_GROUP;

PlatformError fromGError(const GError* error) {
    return PlatformError{g_quark_to_string(error->domain), error->code, error->message};
}

PlatformError fromErrno(int error, const std::string& path) {
    return PlatformError{g_quark_to_string(G_FILE_ERROR), g_file_error_from_errno(error),
                         path + ": " + std::strerror(error)};
}

// Whether an autostart entry at `path` starts the program: it must exist and be neither
// hidden nor switched off with GNOME's key.
bool startsProgram(const std::string& path) {
    glib::KeyFile file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr))
        return false;
    const auto flag = [&](const char* key, bool fallback) {
        glib::Error error;
        GError* raw = nullptr;
        const bool value = g_key_file_get_boolean(file.get(), group, key, &raw);
        error.reset(raw);
        return error ? fallback : value;
    };
    return !flag(G_KEY_FILE_DESKTOP_KEY_HIDDEN, false) && flag("X-GNOME-Autostart-enabled", true);
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::string applicationID, std::string name,
                                             std::string program)
    : applicationID_(std::move(applicationID)), name_(std::move(name)),
      program_(std::move(program)) {}

std::string XdgAutostartLoginItem::userFile() const {
    return xdg::configHome() + "/autostart/" + fileName();
}

std::string XdgAutostartLoginItem::systemFile() const {
    for (const std::string& dir : xdg::configDirs()) {
        const std::string path = dir + "/autostart/" + fileName();
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
            return path;
    }
    return {};
}

LoginItemStatus XdgAutostartLoginItem::status() {
    const std::string user = userFile();
    if (g_file_test(user.c_str(), G_FILE_TEST_EXISTS))
        return startsProgram(user) ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
    const std::string system = systemFile();
    return !system.empty() && startsProgram(system) ? LoginItemStatus::enabled
                                                    : LoginItemStatus::notRegistered;
}

std::optional<PlatformError> XdgAutostartLoginItem::registerItem() {
    return write(false);
}

std::optional<PlatformError> XdgAutostartLoginItem::unregisterItem() {
    // A system-wide entry can only be switched off by shadowing it with a hidden one.
    if (!systemFile().empty())
        return write(true);
    const std::string user = userFile();
    if (g_remove(user.c_str()) != 0 && errno != ENOENT)
        return fromErrno(errno, user);
    return std::nullopt;
}

std::optional<PlatformError> XdgAutostartLoginItem::write(bool hidden) {
    const std::string folder = xdg::configHome() + "/autostart";
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
        return fromErrno(errno, folder);
    glib::KeyFile file(g_key_file_new());
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_TYPE,
                          G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_NAME, name_.c_str());
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_EXEC,
                          execLine(program_).c_str());
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_ICON, applicationID_.c_str());
    g_key_file_set_boolean(file.get(), group, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
    if (hidden)
        g_key_file_set_boolean(file.get(), group, G_KEY_FILE_DESKTOP_KEY_HIDDEN, TRUE);
    else
        g_key_file_set_boolean(file.get(), group, "X-GNOME-Autostart-enabled", TRUE);
    // Saving writes a temporary file and renames it over the old one.
    GError* error = nullptr;
    if (!g_key_file_save_to_file(file.get(), userFile().c_str(), &error)) {
        glib::Error owned(error);
        return fromGError(owned.get());
    }
    return std::nullopt;
}

std::string XdgAutostartLoginItem::execLine(const std::string& program) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string escaped;
    bool quote = false;
    for (char c : program) {
        if (c == '%') {
            escaped += "%%"; // field codes start with '%'
            continue;
        }
        if (reserved.find(c) != std::string_view::npos)
            quote = true;
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return quote ? "\"" + escaped + "\"" : escaped;
}

} // namespace kvip
