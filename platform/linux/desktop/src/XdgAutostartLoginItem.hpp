#pragma once

#include "kvip/platform/LoginItem.hpp"

#include <string>

namespace kvip {

// Start at login through XDG Autostart: $XDG_CONFIG_HOME/autostart/ID.desktop, which also
// shadows a system-wide entry of the same name in $XDG_CONFIG_DIRS/autostart. An entry whose
// command no longer runs this program (moved, or installed elsewhere since) is "not found".
class XdgAutostartLoginItem : public LoginItem {
public:
    // `program` is the running executable, the one the entry must start; `command` is its name
    // once installed. The entry runs `command` when that resolves through PATH to `program`,
    // otherwise `program` by its absolute path.
    XdgAutostartLoginItem(std::string applicationID, std::string name, std::string command,
                          std::string program);

    LoginItemStatus status() override;
    std::optional<PlatformError> registerItem() override;
    std::optional<PlatformError> unregisterItem() override;

    // The Exec value that runs `program` with no arguments, quoted as the Desktop Entry
    // specification requires.
    static std::string execLine(const std::string& program);

private:
    std::string fileName() const { return applicationID_ + ".desktop"; }
    std::string userFile() const;
    // The system-wide entry of the same name that the user file would shadow, or empty.
    std::string systemFile() const;
    std::optional<PlatformError> write(bool hidden);
    // Whether the entry at `path` is switched on, and if so whether it starts this program.
    LoginItemStatus statusOf(const std::string& path) const;

    std::string applicationID_;
    std::string name_;
    std::string command_;
    std::string program_; // links resolved
};

} // namespace kvip
