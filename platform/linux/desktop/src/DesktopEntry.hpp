#pragma once

#include "GLibPointers.hpp"

#include <gio/gdesktopappinfo.h>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kvip {

// What the backend needs of one desktop entry, read once from GIO.
struct DesktopEntry {
    std::string id;                     // the desktop-file ID without ".desktop"
    std::string path;                   // the file GIO resolved the ID to
    std::string name;                   // the localised Name
    std::string startupWMClass;         // empty when the entry names none
    std::string executable;             // the program of Exec, as written
    std::vector<std::string> arguments; // what Exec gives the program, field codes removed
    bool shown = false;                 // whether menus show it (NoDisplay, OnlyShowIn, NotShowIn)
    bool hidden = false;                // Hidden=true: the entry counts as deleted
    glib::Shared<GDesktopAppInfo> info;

    // The largest file read as a desktop entry. Real ones are a few KiB; with every
    // translation they stay well below this.
    static constexpr off_t maxFileBytes = 1 << 20;

    // Reads an entry; the ID is `id` when given, else the one GIO has for it.
    static std::shared_ptr<const DesktopEntry> from(GDesktopAppInfo* info,
                                                    const std::string& id = {});
    // The entry in the file at `path`, or null when the file is no valid application entry.
    // Anything but a regular file of at most maxFileBytes (once links are followed) is never
    // opened: GIO opens the file without O_NONBLOCK, so a FIFO would hold the caller until a
    // writer came. The ID is `id` when given, else the one GIO finds for the file.
    static std::shared_ptr<const DesktopEntry> read(const std::string& path,
                                                    const std::string& id = {});
};

} // namespace kvip
