#pragma once

#include "DesktopEntryIndex.hpp"
#include "LogindWakeMonitor.hpp"
#include "ReduceMotionSetting.hpp"
#include "kvip/core/Lifetime.hpp"
#include "kvip/platform/SystemLog.hpp"
#include "kvip/platform/Workspace.hpp"

#include <cstdint>
#include <map>

namespace kvip {

// What every Linux desktop shares: installed applications, their icons and names through GIO's
// desktop entries, URLs opened by their handlers, wake from sleep through logind and the
// reduce-motion setting. The windows of running applications are the desktop's own: each
// backend adds them. Main thread only, except installedApplications().
class GioWorkspace : public Workspace {
public:
    explicit GioWorkspace(SystemLog& log);

    std::optional<std::string> urlForApplication(const std::string& appID) override;
    QIcon iconForFile(const std::string& path) override;
    std::string displayName(const std::string& path) override;
    void openURL(const std::string& url) override;
    std::vector<DesktopApplication> installedApplications() override;
    std::vector<DesktopApplication> knownApplications() override;
    std::optional<std::string> applicationIDForFile(const std::string& path) override;
    ObserverToken observeWake(std::function<void()> handler) override;
    ObserverToken observeApplicationChanges(std::function<void()> handler) override;
    ObserverToken observeFrontApplicationChanges(std::function<void()> handler) override;
    void removeObserver(ObserverToken token) override;
    bool reduceMotion() override { return motion_.reduceMotion(); }

protected:
    // The record of a running copy of an installed application.
    static RunningApplication record(const DesktopEntry& entry);
    // The entry of an application ID (written with or without ".desktop"), or null.
    std::shared_ptr<const DesktopEntry> entryOf(const std::string& appID);
    // Runs every observer of front application changes, at once.
    void reportFrontApplicationChange();

    SystemLog& log_;
    // Ends the index's change reports that are still on their way to the main thread.
    Lifetime lifetime_;
    DesktopEntryIndex entries_;

private:
    // Runs every observer of application changes, on the main thread.
    void reportApplicationChanges();
    using Observers = std::map<std::uint64_t, std::function<void()>>;
    ObserverToken addObserver(Observers& observers, std::function<void()> handler);
    // Runs every observer, each of which may end observations while it runs, its own included.
    static void notify(const Observers& observers);

    std::uint64_t nextObserver_ = 1;
    Observers applicationObservers_;
    Observers frontObservers_;
    LogindWakeMonitor wake_;
    ReduceMotionSetting motion_;
};

// Runs `work` on the main thread on a later turn of the event loop.
void onMainThreadLater(std::function<void()> work);

} // namespace kvip
