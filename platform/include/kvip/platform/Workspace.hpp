#pragma once

#include "kvip/platform/PlatformError.hpp"

#include <QIcon>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvip {

// A running application. Its ID is, on Linux, its desktop-file ID without ".desktop" and its
// location the path of that desktop file; a program that no entry claims has neither.
struct RunningApplication {
    std::optional<std::string> appID;
    std::optional<std::string> location;
    std::optional<std::string> localizedName;
    bool operator==(const RunningApplication&) const = default;
};

// One installed application as the desktop would list it: `appID` is its desktop-file ID
// (the file name without ".desktop"), `location` the path of its desktop entry.
struct DesktopApplication {
    std::string appID;
    std::string name;
    std::string location;
    bool operator==(const DesktopApplication&) const = default;
};

using OpenCompletion =
    std::function<void(std::optional<RunningApplication>, std::optional<PlatformError>)>;

struct ObserverToken {
    std::uint64_t id = 0;
    bool operator==(const ObserverToken&) const = default;
};

// The desktop as the program sees it: running and installed applications (desktop entries
// through GIO on Linux), launching them, their icons, opening URLs (the default handler of the
// scheme), waking from sleep (logind) and the desktop's reduced-motion setting.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The ID of the application in front, or none. When the front window could belong to one
    // of `preferred`, that ID is reported, otherwise the best-matching ID.
    virtual std::optional<std::string>
    frontmostAppID(const std::vector<std::string>& preferred = {}) = 0;
    // `handler` runs on the main thread each time the desktop reports another window or
    // application in front, before any pointer event that follows the change. It must not wait
    // for the desktop: it notes that frontmostAppID is to be asked again.
    virtual ObserverToken observeFrontApplicationChanges(std::function<void()> handler) = 0;
    virtual std::vector<RunningApplication> runningApplications() = 0;
    // Where the application with this ID is installed, or none when the system knows none.
    virtual std::optional<std::string> urlForApplication(const std::string& appID) = 0;
    // Brings the application's best window to the front, or launches it when it shows none;
    // returns at once. False, with nothing done and `completion` never called, when the desktop
    // knows no application with this ID. Otherwise `completion` runs once, later, on the main
    // thread, with the application or the desktop's error.
    virtual bool open(const std::string& appID, OpenCompletion completion) = 0;
    // The icon of a file (an application's own icon for its location); never null.
    virtual QIcon iconForFile(const std::string& path) = 0;
    // The name shown for the file at a location.
    virtual std::string displayName(const std::string& path) = 0;
    // Opens a URL with the system's handler for its scheme; the result is not read.
    virtual void openURL(const std::string& url) = 0;

    // Every application the desktop would show, first copy in precedence order winning, read
    // afresh. May run on any thread.
    virtual std::vector<DesktopApplication> installedApplications() = 0;
    // The same list as the platform last read it, without reading it again: after a report
    // of observeApplicationChanges, the changed state. May run on any thread.
    virtual std::vector<DesktopApplication> knownApplications() = 0;
    // The ID of an application entry file, when it is a valid application entry in a folder
    // where entries are looked up; none otherwise.
    virtual std::optional<std::string> applicationIDForFile(const std::string& path) = 0;

    // `handler` runs on the main thread each time the computer wakes from sleep.
    virtual ObserverToken observeWake(std::function<void()> handler) = 0;
    // `handler` runs on the main thread once the installed applications have changed and
    // knownApplications() lists the new state; a burst of changes is reported once.
    virtual ObserverToken observeApplicationChanges(std::function<void()> handler) = 0;
    // Ends any kind of observation.
    virtual void removeObserver(ObserverToken token) = 0;
    virtual bool reduceMotion() = 0;
};

} // namespace kvip
