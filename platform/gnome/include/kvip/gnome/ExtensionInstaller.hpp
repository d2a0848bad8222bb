#pragma once

#include <QString>

namespace kvip::gnome {

struct InstallResult {
    bool ok = false;
    QString message; // what to tell the user, one or more lines
};

// Installs and enables the GNOME Shell extension kvip-ai@kvip.dk for the user with
// gnome-extensions: the variant shipped beside this program for the running shell's version
// (legacy for GNOME 43 and 44, ES modules for 45 and later). A copy of the program that is not
// the installed /usr/bin or /usr/local/bin one is added to the extension's list of allowed
// executables ($XDG_CONFIG_HOME/kvip-ai/gnome-allowed-executables). The shell may need a new
// login before it loads a newly installed extension.
InstallResult installGnomeExtension();

// Which variant a shell of this major version loads; empty for versions before 43.
QString extensionVariantFor(int shellMajorVersion);
// The major version in `gnome-shell --version` output ("GNOME Shell 43.9"), or 0.
int shellMajorVersion(const QString& versionOutput);

} // namespace kvip::gnome
