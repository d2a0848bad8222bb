#pragma once

#include "GioWorkspace.hpp"
#include "kvip/gnome/ShellConnection.hpp"

#include <QObject>
#include <optional>

namespace kvip::gnome {

// Applications on GNOME under Wayland: installed ones through GIO's desktop entries as on any
// Linux desktop; the application in front, the running ones, raising and launching through the
// extension (the shell's own activation, so the focus goes where the user asked). While the
// extension is away no application counts as running or in front.
class ShellWorkspace : public GioWorkspace {
public:
    ShellWorkspace(ShellConnection& shell, SystemLog& log);

    std::optional<std::string> frontmostAppID(const std::vector<std::string>& preferred) override;
    std::vector<RunningApplication> runningApplications() override;
    // The shell raises the application's window, else launches it; nothing here waits for it.
    bool open(const std::string& appID, OpenCompletion completion) override;

private:
    RunningApplication recordOf(const std::string& id);
    void setFront(std::optional<std::string> appID);

    ShellConnection& shell_;
    // Followed through FrontAppChanged; the shell sends it before any later pointer sample, so
    // at a shake it is as current as the sample that completed it. Each change is reported to
    // the observers of front application changes.
    std::optional<std::string> front_;
    QObject context_;
};

// The program's form of an application ID the extension reports (which translates the shell's
// own forms): as it stands; none for "".
std::optional<std::string> applicationIDOfShellID(const QString& id);

} // namespace kvip::gnome
