/*
 * Answers questions about applications by way of the script and falls back on launching a desktop
 * entry. Requests carry a serial from the bridge, and an answer is matched by it. A list of
 * windows is waited for in a nested event loop, while an open is kept in openings_ until the
 * script answers, time runs out or the script goes. Whichever comes first takes the entry out of
 * the map, so the later ones find nothing and the completion is not run twice.
 */
#include "ScriptWorkspace.hpp"

#include "GioLaunch.hpp"
#include "kvip/core/AppID.hpp"

#include <QEventLoop>
#include <QTimer>
#include <set>

namespace kvip::kwin {

namespace {

const std::string noAnswerError = "dk.kvip.KvipAI.KWin1.Error.NoAnswer";

} // namespace

std::optional<std::string> applicationIDOfKWinName(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    return canonicalAppID(name.toStdString());
}

ScriptWorkspace::ScriptWorkspace(ScriptBridge& bridge, SystemLog& log, TokenRequest token)
    : GioWorkspace(log), bridge_(bridge), token_(std::move(token)) {
    QObject::connect(&bridge_, &ScriptBridge::frontAppChanged, &context_,
                     [this](const QString& app) { setFront(applicationIDOfKWinName(app)); });
    QObject::connect(&bridge_, &ScriptBridge::activated, &context_,
                     [this](const Activation& outcome) { activated(outcome); });
    QObject::connect(&bridge_, &ScriptBridge::scriptGone, &context_, [this] {
        setFront(std::nullopt);
        // fail erases the entry before it runs the completion, so each round shortens the map, and
        // begin() is read afresh in case a completion changes it.
        while (!openings_.empty())
            fail(openings_.begin()->first, "KWin-scriptet forsvandt");
    });
}

ScriptWorkspace::~ScriptWorkspace() = default;

void ScriptWorkspace::setFront(std::optional<std::string> appID) {
    if (appID == front_)
        return;
    // Stored before the report, so that whoever asks for the front application in response gets
    // the new one.
    front_ = std::move(appID);
    reportFrontApplicationChange();
}

std::optional<std::string> ScriptWorkspace::frontmostAppID(const std::vector<std::string>&) {
    return front_;
}

// An application without a known desktop entry is still reported, with its id standing in for what
// the entry would have given.
RunningApplication ScriptWorkspace::recordOf(const std::string& id) {
    if (const auto entry = entries_.entry(id))
        return record(*entry);
    return RunningApplication{id, std::nullopt, id};
}

std::vector<RunningApplication> ScriptWorkspace::runningApplications() {
    const std::uint64_t serial = bridge_.nextSerial();
    // Without a script there is nobody to answer, so this returns an empty list at once and does
    // not wait.
    if (!bridge_.request(listWindowsRequest(serial)))
        return {};
    std::optional<WindowList> answer;
    QEventLoop wait;
    // The answer comes in through the event loop, so connecting after the request misses nothing.
    // The connections and the timer are tied to wait, which is destroyed before answer; none of
    // them can touch these locals after the return.
    QObject::connect(&bridge_, &ScriptBridge::windowsListed, &wait, [&](const WindowList& list) {
        // A late answer to an earlier call that gave up must not pass for this one.
        if (list.serial != serial)
            return;
        answer = list;
        wait.quit();
    });
    QObject::connect(&bridge_, &ScriptBridge::scriptGone, &wait, &QEventLoop::quit);
    QTimer::singleShot(answerTime, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    std::vector<RunningApplication> applications;
    if (!answer) {
        log_.log("Kvip AI: KWin-scriptet svarede ikke med listen over vinduer");
        return applications;
    }
    std::set<std::string> listed;
    // Several windows of one application give one record, in the order of first appearance:
    // windows of a, b and a give a, b. Windows without a name are left out.
    for (const ScriptWindow& window : answer->windows)
        if (const auto id = applicationIDOfKWinName(QString::fromStdString(window.app)))
            if (listed.insert(*id).second)
                applications.push_back(recordOf(*id));
    return applications;
}

bool ScriptWorkspace::open(const std::string& appID, OpenCompletion completion) {
    const auto entry = entryOf(appID);
    // False means that no entry was found, and the completion is then not run; after true the
    // outcome comes through the completion.
    if (!entry)
        return false;
    const std::uint64_t serial = bridge_.nextSerial();
    if (!bridge_.request(activateRequest(serial, entry->id))) {
        // No script to raise a window: nothing of the app is known to run.
        launch(entry, std::move(completion));
        return true;
    }
    openings_.emplace(serial, Opening{entry, std::move(completion)});
    // Answered or not, the open ends here at the latest (an answered one is no longer listed).
    QTimer::singleShot(answerTime, &context_,
                       [this, serial] { fail(serial, "KWin-scriptet svarede ikke"); });
    return true;
}

void ScriptWorkspace::activated(const Activation& outcome) {
    // An answer that comes after the time limit finds no entry and is dropped, its completion
    // having already run with the error.
    const auto found = openings_.find(outcome.serial);
    if (found == openings_.end())
        return;
    // Taken out of the map before the completion runs, since that may call open again and change
    // openings_.
    Opening opening = std::move(found->second);
    openings_.erase(found);
    if (outcome.activated)
        opening.completion(record(*opening.entry), std::nullopt);
    else
        launch(opening.entry, std::move(opening.completion));
}

void ScriptWorkspace::fail(std::uint64_t serial, const char* why) {
    const auto found = openings_.find(serial);
    if (found == openings_.end())
        return;
    OpenCompletion completion = std::move(found->second.completion);
    openings_.erase(found);
    completion(std::nullopt, PlatformError{noAnswerError, 0, why});
}

void ScriptWorkspace::launch(const std::shared_ptr<const DesktopEntry>& entry,
                             OpenCompletion completion) {
    // The launch goes on when the token comes. An empty token does not stop it: the application is
    // then started without the two variables.
    token_(entry->id, boundTo(lifetime_, [entry, application = record(*entry),
                                          completion = std::move(completion)](std::string token) {
               auto context = glib::Shared<GAppLaunchContext>::adopt(g_app_launch_context_new());
               // The token is the Wayland form of the startup ID; older toolkits read the X11
               // name of it.
               if (!token.empty())
                   for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
                       g_app_launch_context_setenv(context.get(), name, token.c_str());
               launchEntry(*entry, application, std::move(context), {}, completion);
           }));
}

} // namespace kvip::kwin
