/*
 * Turns start at login on and off by writing or removing a desktop entry, and reads the state back
 * from those entries instead of remembering it. Registering writes the user's file. Unregistering
 * deletes that file, or writes a hidden one when a system-wide entry would otherwise take effect
 * again. The status comes from the user's file if there is one, else from the system-wide entry,
 * and compares the program its Exec line starts with this one.
 */
#include "XdgAutostartLoginItem.hpp"

#include "GLibPointers.hpp"
#include "KeyFileRead.hpp"
#include "ProcessFacts.hpp"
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

// A missing key and a value that is not a boolean both set the error and give `fallback`, so an
// entry that lacks the key keeps its default meaning.
bool flag(GKeyFile* file, const char* key, bool fallback) {
    GError* raw = nullptr;
    const bool value = g_key_file_get_boolean(file, group, key, &raw);
    glib::Error error(raw);
    return error ? fallback : value;
}

// The program an entry's Exec line starts, as the session would find it.
std::optional<std::string> execProgram(GKeyFile* file) {
    glib::String exec(g_key_file_get_string(file, group, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
    gchar** words = nullptr;
    if (!exec || !g_shell_parse_argv(exec.get(), nullptr, &words, nullptr))
        return std::nullopt;
    // A successful parse yields at least one word: GLib reports an empty command line as an error.
    const std::string program = words[0];
    g_strfreev(words);
    return process::programPath(program);
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::string applicationID, std::string name,
                                             std::string command, std::string program)
    : applicationID_(std::move(applicationID)), name_(std::move(name)),
      command_(std::move(command)), program_(process::programPath(program).value_or(program)) {}

std::string XdgAutostartLoginItem::userFile() const {
    return xdg::configHome() + "/autostart/" + fileName();
}

std::string XdgAutostartLoginItem::systemFile() const {
    // The first folder that has the entry wins, as configDirs() lists them in order of preference.
    for (const std::string& dir : xdg::configDirs()) {
        const std::string path = dir + "/autostart/" + fileName();
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
            return path;
    }
    return {};
}

LoginItemStatus XdgAutostartLoginItem::status() {
    const std::string user = userFile();
    // The user's file decides alone, even when it is hidden or unreadable: the system-wide entry
    // is then not consulted.
    if (g_file_test(user.c_str(), G_FILE_TEST_EXISTS))
        return statusOf(user);
    const std::string system = systemFile();
    return system.empty() ? LoginItemStatus::notRegistered : statusOf(system);
}

LoginItemStatus XdgAutostartLoginItem::statusOf(const std::string& path) const {
    glib::KeyFile file(g_key_file_new());
    // Switched off: hidden, or with GNOME's key.
    if (!loadKeyFile(file.get(), path) || flag(file.get(), G_KEY_FILE_DESKTOP_KEY_HIDDEN, false) ||
        !flag(file.get(), "X-GNOME-Autostart-enabled", true))
        return LoginItemStatus::notRegistered;
    // An Exec line that is missing or cannot be parsed gives an empty optional, which equals no
    // path and so ends as notFound.
    return execProgram(file.get()) == program_ ? LoginItemStatus::enabled
                                               : LoginItemStatus::notFound;
}

std::optional<PlatformError> XdgAutostartLoginItem::registerItem() {
    return write(false);
}

std::optional<PlatformError> XdgAutostartLoginItem::unregisterItem() {
    // A system-wide entry can only be switched off by shadowing it with a hidden one.
    if (!systemFile().empty())
        return write(true);
    const std::string user = userFile();
    // A file that is already gone counts as success, so unregistering twice does no harm.
    if (g_remove(user.c_str()) != 0 && errno != ENOENT)
        return fromErrno(errno, user);
    return std::nullopt;
}

// Builds the entry from scratch, so anything the user's file held before is lost. `hidden` picks
// between an entry that switches autostart off and one that switches it on.
std::optional<PlatformError> XdgAutostartLoginItem::write(bool hidden) {
    const std::string folder = xdg::configHome() + "/autostart";
    // A folder that already exists is a success too.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
        return fromErrno(errno, folder);
    glib::KeyFile file(g_key_file_new());
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_TYPE,
                          G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_NAME, name_.c_str());
    const bool installed = process::programPath(command_) == program_;
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_EXEC,
                          execLine(installed ? command_ : program_).c_str());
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

// Quotes are added only when a reserved character occurs, and '%' is doubled either way: /opt/My
// App/50% becomes "/opt/My App/50%%" with the quotes, /opt/50% just /opt/50%%. The key file adds
// its own escaping of backslashes when the value is stored, so none is done here.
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
        // These four are in `reserved` as well, so a backslash only ever appears inside quotes.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return quote ? "\"" + escaped + "\"" : escaped;
}

} // namespace kvip
