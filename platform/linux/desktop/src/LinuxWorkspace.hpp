#pragma once

#include "ActiveWindowTracker.hpp"
#include "DesktopEntryIndex.hpp"
#include "EwmhWindows.hpp"
#include "LaunchFocus.hpp"
#include "LaunchRecords.hpp"
#include "LogindWakeMonitor.hpp"
#include "ReduceMotionSetting.hpp"
#include "WindowOwnership.hpp"
#include "kvip/core/Lifetime.hpp"
#include "kvip/platform/SystemLog.hpp"
#include "kvip/platform/Workspace.hpp"

#include <map>
#include <memory>

namespace kvip {

// Applications on an X11 desktop: desktop entries through GIO, their windows through EWMH.
// Main thread only, except installedApplications().
class LinuxWorkspace : public Workspace {
public:
    LinuxWorkspace(x11::XConnection& x, SystemLog& log);

    std::optional<std::string>
    frontmostBundleID(const std::vector<std::string>& preferred) override;
    std::vector<RunningApplication> runningApplications() override;
    std::vector<RunningApplication> runningApplications(const std::string& bundleID) override;
    std::optional<std::string> urlForApplication(const std::string& bundleID) override;
    void openApplication(const std::string& location, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;
    QIcon iconForFile(const std::string& path) override;
    std::string displayName(const std::string& path) override;
    void openURL(const std::string& url) override;
    std::vector<DesktopApplication> installedApplications() override;
    std::vector<DesktopApplication> knownApplications() override;
    std::optional<std::string> applicationIDForFile(const std::string& path) override;
    ObserverToken observeWake(std::function<void()> handler) override;
    ObserverToken observeApplicationChanges(std::function<void()> handler) override;
    void removeObserver(ObserverToken token) override;
    bool reduceMotion() override { return motion_.reduceMotion(); }

private:
    RunningApplication record(const DesktopEntry& entry) const;
    // The regular window with the strongest evidence of belonging to `id` (a window this
    // program launched before one matched by its command line), the top-most among equals.
    std::optional<WindowFacts> windowToRaise(const std::string& id);
    // Brings a window to the front as a pager would, on its own desktop, for input at `time`.
    void activate(const WindowFacts& window, std::uint32_t time);
    void launch(const std::shared_ptr<const DesktopEntry>& entry, OpenCompletion completion);

    // Runs every observer of application changes, on the main thread.
    void reportApplicationChanges();

    x11::XConnection& x_;
    SystemLog& log_;
    EwmhWindows windows_;
    std::uint64_t nextObserver_ = 1;
    std::map<std::uint64_t, std::function<void()>> applicationObservers_;
    // Ends the index's change reports that are still on their way to the main thread.
    Lifetime lifetime_;
    DesktopEntryIndex entries_;
    std::shared_ptr<LaunchRecords> launches_ = std::make_shared<LaunchRecords>();
    WindowOwnership ownership_;
    ActiveWindowTracker active_;
    LaunchFocus launchFocus_;
    LogindWakeMonitor wake_;
    ReduceMotionSetting motion_;
};

} // namespace kvip
