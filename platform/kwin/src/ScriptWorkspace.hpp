#pragma once

#include "GioWorkspace.hpp"
#include "ScriptBridge.hpp"

#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kvip::kwin {

// Applications on KDE Plasma under Wayland: installed ones through GIO's desktop entries as on
// any Linux desktop; the application in front, the running ones and raising a window through the
// KWin script; launching through GIO with an xdg_activation token, so that KWin gives the new
// window the focus. While the script is away no application counts as running or in front.
class ScriptWorkspace : public GioWorkspace {
public:
    // Asks the compositor for an activation token for launching `appID`; `done` runs once, on
    // the main thread, with the token or "" when none could be had.
    using TokenRequest =
        std::function<void(const std::string& appID, std::function<void(std::string)> done)>;
    // How long the script has to answer a request before the program stops waiting for it.
    static constexpr std::chrono::milliseconds answerTime{2000};

    ScriptWorkspace(ScriptBridge& bridge, SystemLog& log, TokenRequest token);
    ~ScriptWorkspace() override;

    std::optional<std::string> frontmostAppID(const std::vector<std::string>& preferred) override;
    // Asks the script and waits for its list, at most answerTime (serving the event loop for
    // the bus meanwhile, but no user input).
    std::vector<RunningApplication> runningApplications() override;
    // KWin raises the application's most recent window; when it has none, the entry is
    // launched. Nothing here waits for either.
    bool open(const std::string& appID, OpenCompletion completion) override;

private:
    struct Opening {
        std::shared_ptr<const DesktopEntry> entry;
        OpenCompletion completion;
    };
    RunningApplication recordOf(const std::string& id);
    void setFront(std::optional<std::string> appID);
    void activated(const Activation& outcome);
    void launch(const std::shared_ptr<const DesktopEntry>& entry, OpenCompletion completion);
    // Ends an open that the script did not answer, or cannot any more.
    void fail(std::uint64_t serial, const char* why);

    ScriptBridge& bridge_;
    TokenRequest token_;
    // Followed through FrontApp: the script reports each change before any later batch of
    // samples, so at a shake it is as current as the sample that completed it.
    std::optional<std::string> front_;
    std::map<std::uint64_t, Opening> openings_;
    QObject context_;
};

// The program's form of a desktop-file name the script reports: canonical; none for "".
std::optional<std::string> applicationIDOfKWinName(const QString& name);

} // namespace kvip::kwin
