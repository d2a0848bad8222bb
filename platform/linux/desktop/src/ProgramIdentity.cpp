/*
 * Resolves the running binary through /proc/self/exe; readlink writes no terminator, so the
 * returned length bounds the string.
 */
#include "ProgramIdentity.hpp"

#include <climits>
#include <unistd.h>

namespace kvip {

std::string runningProgram() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length))
                      : std::string(programLogIdentifier);
}

} // namespace kvip
