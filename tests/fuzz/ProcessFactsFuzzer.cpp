// What /proc tells about a window's process, on any bytes: the start environment, the cgroup
// (Snap), the command line and the sandbox's .flatpak-info (Flatpak).
#include "ValidUtf8.hpp"
#include "kvip/linux/WindowEvidence.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string_view name :
         {"GIO_LAUNCHED_DESKTOP_FILE", "GIO_LAUNCHED_DESKTOP_FILE_PID"})
        if (const auto value = kvip::process::environmentValue(text, name))
            if (value->find('\0') != std::string::npos ||
                text.find(std::string(name) + "=" + *value) == std::string_view::npos)
                std::abort();
    // The command line's arguments, joined by NULs again, are the text without its last NUL.
    const auto arguments = kvip::process::commandLineArguments(text);
    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        joined += (i == 0 ? "" : std::string(1, '\0')) + arguments[i];
    if (joined != (text.ends_with('\0') ? text.substr(0, text.size() - 1) : text))
        std::abort();
    if (const auto id = kvip::process::snapIDFromCgroup(text))
        if (id->find_first_of("./\n") != std::string::npos)
            std::abort();
    if (const auto id = kvip::process::flatpakIDFromInfo(text))
        if (id->empty() || !kvip::fuzz::validUtf8(*id))
            std::abort();
    return 0;
}
