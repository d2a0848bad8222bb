/*
 * Derives identity hints about a process from /proc: its environment, executable, arguments and
 * sandbox IDs. Except for executable(), the functions that take a pid read a file and pass its
 * text to a separate parser that needs no running process. An unreadable file or a missing value
 * gives an empty optional.
 */
#include "ProcessFacts.hpp"

#include "GLibPointers.hpp"
#include "RegularKeyFile.hpp"
#include "kvip/platform/RegularFileRead.hpp"

#include <QFile>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace kvip::process {

namespace {

std::string procPath(int pid, std::string_view file) {
    return "/proc/" + std::to_string(pid) + "/" + std::string(file);
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Read until the stream ends, because files in /proc generally report a size of zero.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parts are views into `text`, which must outlive them. Empty parts are kept: "a//b" split at
// '/' gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

std::optional<std::string> environmentVariable(int pid, std::string_view name) {
    const auto environment = readFile(procPath(pid, "environ"));
    return environment ? environmentValue(*environment, name) : std::nullopt;
}

std::optional<std::string> environmentValue(std::string_view environment, std::string_view name) {
    // The '=' right after the name keeps PATH from matching "PATH_EXTRA=x", and the size test
    // first keeps that index in range. The first match wins, and "NAME=" gives an empty string,
    // not an empty optional.
    for (std::string_view assignment : split(environment, '\0'))
        if (assignment.size() > name.size() && assignment.starts_with(name) &&
            assignment[name.size()] == '=')
            return std::string(assignment.substr(name.size() + 1));
    return std::nullopt;
}

std::optional<std::string> executable(int pid) {
    char resolved[PATH_MAX];
    // This also fails when the executable was deleted after the process started, since the link
    // then names no existing file.
    if (!realpath(procPath(pid, "exe").c_str(), resolved))
        return std::nullopt;
    return std::string(resolved);
}

std::optional<std::string> programPath(const std::string& command) {
    glib::String found(g_find_program_in_path(command.c_str()));
    char resolved[PATH_MAX];
    if (!found || !realpath(found.get(), resolved))
        return std::nullopt;
    return std::string(resolved);
}

std::optional<std::vector<std::string>> commandLine(int pid) {
    const auto text = readFile(procPath(pid, "cmdline"));
    if (!text)
        return std::nullopt;
    return commandLineArguments(*text);
}

std::vector<std::string> commandLineArguments(std::string_view cmdline) {
    std::vector<std::string> arguments;
    // Each argument ends in a NUL, so one is dropped to keep split() from adding an empty argument
    // at the end. Only one goes: a real empty last argument is kept.
    if (cmdline.ends_with('\0'))
        cmdline.remove_suffix(1);
    // A kernel thread has an empty cmdline, from which split() would make one empty argument.
    if (cmdline.empty())
        return arguments;
    for (std::string_view argument : split(cmdline, '\0'))
        arguments.emplace_back(argument);
    return arguments;
}

std::optional<std::string> flatpakID(int pid) {
    // The process chose its root: what lies there may be a FIFO or a file without end.
    const auto info = readRegularFile(
        QFile::decodeName(procPath(pid, "root/.flatpak-info").c_str()), maximumKeyFileBytes);
    if (info.outcome != RegularFileRead::Outcome::read)
        return std::nullopt;
    return flatpakIDFromInfo(
        std::string_view(info.bytes.constData(), std::size_t(info.bytes.size())));
}

std::optional<std::string> flatpakIDFromInfo(std::string_view text) {
    glib::KeyFile info(g_key_file_new());
    if (!g_key_file_load_from_data(info.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr))
        return std::nullopt;
    glib::String name(g_key_file_get_string(info.get(), "Application", "name", nullptr));
    if (!name || !name.get()[0])
        return std::nullopt;
    return std::string(name.get());
}

std::optional<std::string> snapID(int pid) {
    const auto cgroup = readFile(procPath(pid, "cgroup"));
    return cgroup ? snapIDFromCgroup(*cgroup) : std::nullopt;
}

// Turns the first fitting path component into NAME_APP: "snap.foo.bar.scope" gives "foo_bar". Four
// dot-separated parts are required, so "snap.foo.scope" is passed over.
std::optional<std::string> snapIDFromCgroup(std::string_view cgroup) {
    for (std::string_view line : split(cgroup, '\n')) {
        for (std::string_view component : split(line, '/')) {
            if (!component.starts_with("snap."))
                continue;
            const auto parts = split(component, '.');
            if (parts.size() < 4 || parts[1].empty() || parts[2].empty())
                continue;
            std::string_view app = parts[2];
            // Older snapd names the scope APP-N; an app's own name may contain '-' as well.
            if (const auto dash = app.rfind('-');
                dash != std::string_view::npos && dash + 1 < app.size() && parts[3] == "scope") {
                // Only what follows the last '-' is tested: "my-app-12" becomes "my-app", while
                // "my-app" stays whole. A name ending in '-' does not get here, where its empty
                // suffix would count as all digits.
                const std::string_view digits = app.substr(dash + 1);
                bool allDigits = true;
                for (char c : digits)
                    allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
                if (allDigits)
                    app = app.substr(0, dash);
            }
            return std::string(parts[1]) + "_" + std::string(app);
        }
    }
    return std::nullopt;
}

} // namespace kvip::process
