#pragma once

#include "ActiveWindowTracker.hpp"
#include "EwmhWindows.hpp"
#include "GioWorkspace.hpp"
#include "LaunchRecords.hpp"
#include "WindowOwnership.hpp"

#include <memory>

namespace kvip {

// Applications on an X11 desktop: desktop entries through GIO, their windows through EWMH.
// Main thread only, except installedApplications().
class LinuxWorkspace : public GioWorkspace {
public:
    LinuxWorkspace(x11::XConnection& x, SystemLog& log);

    std::optional<std::string>
    frontmostBundleID(const std::vector<std::string>& preferred) override;
    std::vector<RunningApplication> runningApplications() override;
    std::vector<RunningApplication> runningApplications(const std::string& bundleID) override;
    void openApplication(const std::string& location, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;

private:
    // The top-most regular window that could belong to `id`, in stacking order.
    std::optional<WindowFacts> topWindow(const std::string& id);
    // Brings a window to the front as a pager would, on its own desktop.
    void activate(const WindowFacts& window);
    void launch(const std::shared_ptr<const DesktopEntry>& entry, OpenCompletion completion);

    x11::XConnection& x_;
    EwmhWindows windows_;
    std::shared_ptr<LaunchRecords> launches_ = std::make_shared<LaunchRecords>();
    WindowOwnership ownership_;
    ActiveWindowTracker active_;
};

} // namespace kvip
