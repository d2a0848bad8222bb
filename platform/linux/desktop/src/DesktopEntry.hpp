#pragma once

#include "GLibPointers.hpp"

#include <gio/gdesktopappinfo.h>
#include <memory>
#include <string>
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
    glib::Shared<GDesktopAppInfo> info;

    // Reads an entry; the ID comes from GIO when it has one, else from `fallbackID`.
    static std::shared_ptr<const DesktopEntry> from(GDesktopAppInfo* info,
                                                    const std::string& fallbackID = {});
};

} // namespace kvip
