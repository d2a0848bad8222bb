/*
 * Tells which application is in front and which are running by matching X11 windows to desktop
 * entries, and opens one by raising its window or launching its entry. open reads the root state
 * once and shares it between windowToRaise and activate. When no window qualifies, launch records
 * the new process in launches_, which ownership_ also holds, and has launchFocus_ follow the
 * launch.
 */
#include "LinuxWorkspace.hpp"

#include "GioLaunch.hpp"
#include "StartupLaunchContext.hpp"
#include "kvip/core/AppID.hpp"

#include <map>

namespace kvip {

// Member declaration order matters: ownership_ takes windows_ and *launches_, so both must be
// constructed before it.
LinuxWorkspace::LinuxWorkspace(x11::XConnection& x, SystemLog& log)
    : GioWorkspace(log), x_(x), windows_(x), ownership_(windows_, entries_, *launches_),
      active_(windows_, [this] { reportFrontApplicationChange(); }),
      launchFocus_(windows_, ownership_, [this](const WindowFacts& window, std::uint32_t time) {
          // The root state is read afresh, since this runs some time after the launch.
          activate(window, time, windows_.rootState());
      }) {}

std::optional<std::string>
LinuxWorkspace::frontmostAppID(const std::vector<std::string>& preferred) {
    const xcb_window_t window = active_.activeWindow();
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    const WindowFacts facts = windows_.facts(window);
    // The window can be gone by the time its facts are read.
    if (!facts.exists)
        return std::nullopt;
    // The caller's order decides: the first preferred ID the window could belong to wins over
    // bestID, and is returned in canonical form, not as written.
    for (const std::string& written : preferred)
        if (const std::string id = canonicalAppID(written); ownership_.couldBelongTo(facts, id))
            return id;
    return ownership_.bestID(facts);
}

std::vector<RunningApplication> LinuxWorkspace::runningApplications() {
    std::vector<RunningApplication> applications;
    std::map<std::string, bool> listedIDs;
    std::map<int, bool> listedProcesses;
    for (const WindowFacts& facts : windows_.facts(windows_.clientList())) {
        if (!windows_.isRegular(facts))
            continue;
        if (const auto id = ownership_.bestID(facts)) {
            // operator[] inserts false for a new ID, so three windows of one application give one
            // record, placed where its first window stood.
            if (listedIDs[*id])
                continue;
            listedIDs[*id] = true;
            if (const auto entry = entries_.entry(*id)) {
                applications.push_back(record(*entry));
                continue;
            }
            // Without an entry the ID doubles as the name.
            applications.push_back(RunningApplication{*id, std::nullopt, *id});
            continue;
        }
        // A program no entry claims: listed by its process, named by its window class.
        if (facts.pid && listedProcesses[*facts.pid])
            continue;
        // Windows without a PID cannot be grouped, so each one is listed by itself.
        if (facts.pid)
            listedProcesses[*facts.pid] = true;
        const std::string name = facts.windowClass.empty() ? facts.title : facts.windowClass;
        applications.push_back(RunningApplication{
            std::nullopt, std::nullopt, name.empty() ? std::nullopt : std::optional(name)});
    }
    return applications;
}

std::optional<WindowFacts>
LinuxWorkspace::windowToRaise(const std::string& id,
                              const std::vector<xcb_window_t>& stackingOrder) {
    std::vector<WindowFacts> stack = windows_.facts(stackingOrder);
    std::optional<WindowFacts> best;
    std::optional<WindowOwnership::Evidence> bestEvidence;
    // The stack runs from bottom to top, so this walks from the top-most window down.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (!windows_.isRegular(*it))
            continue;
        const auto evidence = ownership_.evidenceFor(*it, id);
        // A smaller Evidence value is stronger, and the strict comparison lets the higher window
        // win ties. With weak, weak, strong from the top, the first is taken, the second ignored
        // and the third replaces it.
        if (evidence && (!bestEvidence || *evidence < *bestEvidence)) {
            bestEvidence = evidence;
            best = std::move(*it);
        }
    }
    return best;
}

void LinuxWorkspace::activate(const WindowFacts& window, std::uint32_t time,
                              const RootState& root) {
    xcb_connection_t* c = x_.connection();
    const auto send = [&](xcb_window_t target, xcb_atom_t type, std::uint32_t first,
                          std::uint32_t second, std::uint32_t third) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = target;
        message.type = type;
        message.data.data32[0] = first;
        message.data.data32[1] = second;
        message.data.data32[2] = third;
        // Sent to the root with these masks, the request reaches the window manager, while
        // message.window names the window it concerns.
        xcb_send_event(c, 0, x_.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    };
    // A window manager only marks a window on another desktop as wanting attention: go there.
    constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
    const auto current = root.currentDesktop;
    // With the window on desktop 2 and desktop 0 current, the switch to 2 is sent before the
    // activation. If either desktop is unknown, no switch is sent.
    if (window.desktop && *window.desktop != allDesktops && current && *current != *window.desktop)
        send(x_.root(), x_.atom("_NET_CURRENT_DESKTOP"), *window.desktop, time, 0);
    constexpr std::uint32_t sourcePager = 2; // a request on the user's behalf
    send(window.window, x_.atom("_NET_ACTIVE_WINDOW"), sourcePager, time, root.activeWindow);
    // xcb buffers requests; without the flush they could wait until something else sends them.
    x_.flush();
}

// False means only that no entry matches the ID, and then the completion is not called.
bool LinuxWorkspace::open(const std::string& appID, OpenCompletion completion) {
    const auto entry = entryOf(appID);
    if (!entry)
        return false;
    // Two round trips: the root's state, then the facts of every window in it.
    const RootState root = windows_.rootState();
    if (const auto window = windowToRaise(entry->id, root.stackingOrder)) {
        activate(*window, x_.lastInputTime(), root);
        // Deferred so that the completion runs after open has returned. It reports that the raise
        // was requested, not that the window manager complied.
        onMainThreadLater([completion = std::move(completion), application = record(*entry)] {
            completion(application, std::nullopt);
        });
        return true;
    }
    launch(entry, std::move(completion));
    return true;
}

void LinuxWorkspace::launch(const std::shared_ptr<const DesktopEntry>& entry,
                            OpenCompletion completion) {
    // Read once, so the startup ID and launchFocus_ carry the same input time even if newer input
    // arrives meanwhile.
    const std::uint32_t inputTime = x_.lastInputTime();
    launchEntry(
        *entry, record(*entry),
        glib::Shared<GAppLaunchContext>::adopt(
            newStartupLaunchContext([inputTime] { return inputTime; })),
        [records = std::weak_ptr<LaunchRecords>(launches_), id = entry->id](int pid) {
            // The launch can outlast the workspace; the weak pointer then drops the PID instead of
            // touching freed records.
            if (auto held = records.lock())
                held->add(pid, id);
        },
        std::move(completion));
    launchFocus_.launched(entry->id, inputTime);
}

} // namespace kvip
