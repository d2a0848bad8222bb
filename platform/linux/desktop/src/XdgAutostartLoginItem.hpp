#pragma once

#include "kvip/platform/LoginItem.hpp"

#include <string>

namespace kvip {

// Start at login through XDG Autostart: $XDG_CONFIG_HOME/autostart/ID.desktop, which also
// shadows a system-wide entry of the same name in $XDG_CONFIG_DIRS/autostart.
class XdgAutostartLoginItem : public LoginItem {
public:
    // `program` is the binary the entry starts.
    XdgAutostartLoginItem(std::string applicationID, std::string name, std::string program);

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

    std::string applicationID_;
    std::string name_;
    std::string program_;
};

} // namespace kvip
