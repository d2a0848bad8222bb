#pragma once

#include <gio/gio.h>
#include <string>

namespace kvip {

// Loads `file` from the key file (kdeglobals, an autostart entry) at `path`, read whole by the
// program: only a regular file of at most 1 MiB once links are followed. GLib's own loader
// opens the path without O_NONBLOCK, so a FIFO there would hold the caller until a writer came.
// False when there is no such file or it is no key file.
bool loadKeyFile(GKeyFile* file, const std::string& path);

} // namespace kvip
