#pragma once

#include <string>

namespace kvip {

// The user's folders by the XDG Base Directory rules, resolved in one place: every path the
// program derives from the environment (its settings, the autostart entry, the GNOME
// extension's list of allowed programs, the session's runtime folder for the lock, the socket
// and the session bus) comes from here, so that they always agree.
struct UserDirectories {
    // $HOME when it is an absolute path, else the home folder the password database gives the
    // user (as GLib does), else "/".
    std::string home;
    // $XDG_CONFIG_HOME and $XDG_DATA_HOME when absolute, else ~/.config and ~/.local/share: the
    // rules ignore a relative value.
    std::string configHome;
    std::string dataHome;
    // $XDG_RUNTIME_DIR when absolute, else empty: the rules leave the folder to fall back on to
    // the program, which must make sure that it is private (SingleInstance::privateDirectory).
    std::string runtime;

    // Resolved from the environment as it is now.
    static UserDirectories current();

    // The program's own folder in the config home: its settings file and the GNOME extension's
    // list of allowed programs.
    std::string programConfig() const { return configHome + "/kvip-ai"; }
};

} // namespace kvip
