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
    std::vector<RunningApplication> runningApplications(const std::string& appID) override;
    void openApplication(const std::string& location, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;

private:
    struct RunningApp {
        std::string id;
        std::vector<std::uint32_t> pids;
    };
    std::vector<RunningApp> runningApps();
    RunningApplication recordOf(const std::string& id);
    void launch(const std::string& id, RunningApplication application, OpenCompletion completion);

    ShellConnection& shell_;
    // Followed through FrontAppChanged; the shell sends it before any later pointer sample, so
    // at a shake it is as current as the sample that completed it.
    std::optional<std::string> front_;
    QObject context_;
};

// The program's form of an application ID the shell reports: without ".desktop"; none for ""
// and for the shell's "window:NN" stand-ins of windows without a desktop entry.
std::optional<std::string> applicationIDOfShellID(const QString& id);

} // namespace kvip::gnome
