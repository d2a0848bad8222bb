#pragma once

#include "ActiveWindowTracker.hpp"
#include "EwmhWindows.hpp"
#include "GioWorkspace.hpp"
#include "LaunchFocus.hpp"
#include "LaunchRecords.hpp"
#include "WindowOwnership.hpp"

#include <map>
#include <memory>

namespace kvip {

// Applications on an X11 desktop: desktop entries through GIO, their windows through EWMH.
// Main thread only, except installedApplications().
class LinuxWorkspace : public GioWorkspace {
public:
    LinuxWorkspace(x11::XConnection& x, SystemLog& log);

    std::optional<std::string> frontmostAppID(const std::vector<std::string>& preferred) override;
    std::vector<RunningApplication> runningApplications() override;
    // Raises the window with the strongest evidence of belonging to the application, else
    // launches its entry.
    bool open(const std::string& appID, OpenCompletion completion) override;

private:
    // The regular window with the strongest evidence of belonging to `id` (a window this
    // program launched before one matched by its command line), the top-most among equals.
    std::optional<WindowFacts> windowToRaise(const std::string& id,
                                             const std::vector<xcb_window_t>& stackingOrder);
    // Brings a window to the front as a pager would, on its own desktop, for input at `time`.
    void activate(const WindowFacts& window, std::uint32_t time, const RootState& root);
    void launch(const std::shared_ptr<const DesktopEntry>& entry, OpenCompletion completion);

    x11::XConnection& x_;
    EwmhWindows windows_;
    std::shared_ptr<LaunchRecords> launches_ = std::make_shared<LaunchRecords>();
    WindowOwnership ownership_;
    ActiveWindowTracker active_;
    LaunchFocus launchFocus_;
};

} // namespace kvip
