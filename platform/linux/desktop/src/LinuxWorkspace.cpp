#include "LinuxWorkspace.hpp"

#include "GioIcons.hpp"
#include "StartupLaunchContext.hpp"
#include "XdgPaths.hpp"
#include "kvip/core/BundleID.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <map>

namespace kvip {

namespace {

PlatformError fromGError(const GError* error) {
    return PlatformError{g_quark_to_string(error->domain), error->code, error->message};
}

// Runs `work` on the main thread on a later turn of the event loop.
void later(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

std::vector<DesktopApplication> shownApplications(const DesktopEntryIndex::Snapshot& snapshot) {
    std::vector<DesktopApplication> applications;
    for (const auto& entry : snapshot.entries)
        if (entry->shown)
            applications.push_back(DesktopApplication{entry->id, entry->name, entry->path});
    return applications;
}

bool sameFile(const std::string& a, const std::string& b) {
    glib::String first(g_canonicalize_filename(a.c_str(), nullptr));
    glib::String second(g_canonicalize_filename(b.c_str(), nullptr));
    return g_strcmp0(first.get(), second.get()) == 0;
}

// What one launch needs until GIO reports back.
struct Launch {
    std::string id;
    RunningApplication application;
    OpenCompletion completion;
    std::weak_ptr<LaunchRecords> records;
    glib::Shared<GAppLaunchContext> context;
    gulong launchedHandler = 0;
};

void launched(GAppLaunchContext*, GAppInfo*, GVariant* platformData, gpointer data) {
    auto* launch = static_cast<Launch*>(data);
    gint32 pid = 0;
    if (g_variant_lookup(platformData, "pid", "i", &pid) && pid > 0)
        if (auto records = launch->records.lock())
            records->add(pid, launch->id);
}

void launchFinished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
    g_signal_handler_disconnect(launch->context.get(), launch->launchedHandler);
    GError* raw = nullptr;
    const bool ok = g_app_info_launch_uris_finish(G_APP_INFO(source), result, &raw);
    glib::Error error(raw);
    // A launch can succeed and still show no window (a single-instance program hands over and
    // exits, a program fails after start): this reports what GIO knows, no more.
    if (ok)
        launch->completion(launch->application, std::nullopt);
    else
        launch->completion(std::nullopt, fromGError(error.get()));
}

} // namespace

LinuxWorkspace::LinuxWorkspace(x11::XConnection& x, SystemLog& log)
    : x_(x), log_(log), windows_(x),
      entries_(
          [report = boundTo(lifetime_, [this] { reportApplicationChanges(); })] { later(report); }),
      ownership_(windows_, entries_, *launches_), active_(windows_),
      launchFocus_(
          windows_, ownership_,
          [this](const WindowFacts& window, std::uint32_t time) { activate(window, time); }),
      wake_(log) {
    icons::useFallbackThemeWhenBare();
}

RunningApplication LinuxWorkspace::record(const DesktopEntry& entry) const {
    return RunningApplication{entry.id, entry.path, ActivationPolicy::regular, entry.name, false};
}

std::optional<std::string>
LinuxWorkspace::frontmostBundleID(const std::vector<std::string>& preferred) {
    const xcb_window_t window = active_.activeWindow();
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    const WindowFacts facts = windows_.facts(window);
    if (!facts.exists)
        return std::nullopt;
    for (const std::string& written : preferred)
        if (const std::string id = canonicalBundleID(written); ownership_.couldBelongTo(facts, id))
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
            if (listedIDs[*id])
                continue;
            listedIDs[*id] = true;
            if (const auto entry = entries_.entry(*id)) {
                applications.push_back(record(*entry));
                continue;
            }
            applications.push_back(
                RunningApplication{*id, std::nullopt, ActivationPolicy::regular, *id, false});
            continue;
        }
        // A program no entry claims: listed by its process, named by its window class.
        if (facts.pid && listedProcesses[*facts.pid])
            continue;
        if (facts.pid)
            listedProcesses[*facts.pid] = true;
        const std::string name = facts.windowClass.empty() ? facts.title : facts.windowClass;
        applications.push_back(
            RunningApplication{std::nullopt, std::nullopt, ActivationPolicy::regular,
                               name.empty() ? std::nullopt : std::optional(name), false});
    }
    return applications;
}

std::vector<RunningApplication> LinuxWorkspace::runningApplications(const std::string& written) {
    const std::string bundleID = canonicalBundleID(written);
    const auto entry = entries_.entry(bundleID);
    std::vector<RunningApplication> copies;
    std::map<std::optional<int>, bool> listed; // one record per process
    for (const WindowFacts& facts : windows_.facts(windows_.clientList())) {
        if (!windows_.isRegular(facts) || listed[facts.pid] ||
            !ownership_.couldBelongTo(facts, bundleID))
            continue;
        listed[facts.pid] = true;
        copies.push_back(entry
                             ? record(*entry)
                             : RunningApplication{bundleID, std::nullopt, ActivationPolicy::regular,
                                                  std::nullopt, false});
    }
    return copies;
}

std::optional<std::string> LinuxWorkspace::urlForApplication(const std::string& bundleID) {
    const auto entry = entries_.entry(canonicalBundleID(bundleID));
    return entry ? std::optional(entry->path) : std::nullopt;
}

std::optional<WindowFacts> LinuxWorkspace::windowToRaise(const std::string& id) {
    std::vector<WindowFacts> stack = windows_.facts(windows_.stackingOrder());
    std::optional<WindowFacts> best;
    std::optional<WindowOwnership::Evidence> bestEvidence;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (!windows_.isRegular(*it))
            continue;
        const auto evidence = ownership_.evidenceFor(*it, id);
        if (evidence && (!bestEvidence || *evidence < *bestEvidence)) {
            bestEvidence = evidence;
            best = std::move(*it);
        }
    }
    return best;
}

void LinuxWorkspace::activate(const WindowFacts& window, std::uint32_t time) {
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
        xcb_send_event(c, 0, x_.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    };
    // A window manager only marks a window on another desktop as wanting attention: go there.
    constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
    const auto current = windows_.currentDesktop();
    if (window.desktop && *window.desktop != allDesktops && current && *current != *window.desktop)
        send(x_.root(), x_.atom("_NET_CURRENT_DESKTOP"), *window.desktop, time, 0);
    constexpr std::uint32_t sourcePager = 2; // a request on the user's behalf
    send(window.window, x_.atom("_NET_ACTIVE_WINDOW"), sourcePager, time, windows_.activeWindow());
    x_.flush();
}

void LinuxWorkspace::openApplication(const std::string& location,
                                     const OpenConfiguration& configuration,
                                     OpenCompletion completion) {
    auto entry = entries_.entryAt(location);
    if (!entry) {
        later([completion = std::move(completion), location] {
            completion(std::nullopt,
                       PlatformError{g_quark_to_string(G_IO_ERROR), G_IO_ERROR_NOT_FOUND,
                                     location + ": no valid application entry"});
        });
        return;
    }
    if (entry->id.empty())
        if (const auto id = xdg::desktopIDForPath(location))
            if (const auto resolved = entries_.entry(*id);
                resolved && sameFile(resolved->path, location))
                entry = resolved;
    if (!configuration.createsNewApplicationInstance && !entry->id.empty()) {
        if (const auto window = windowToRaise(entry->id)) {
            if (configuration.activates)
                activate(*window, x_.lastInputTime());
            later([completion = std::move(completion), application = record(*entry)] {
                completion(application, std::nullopt);
            });
            return;
        }
    }
    launch(entry, std::move(completion));
}

void LinuxWorkspace::launch(const std::shared_ptr<const DesktopEntry>& entry,
                            OpenCompletion completion) {
    const std::uint32_t inputTime = x_.lastInputTime();
    auto* state = new Launch{entry->id, record(*entry), std::move(completion), launches_,
                             glib::Shared<GAppLaunchContext>::adopt(
                                 newStartupLaunchContext([inputTime] { return inputTime; }))};
    // GIO spawns the program later, on the main context, and reports its pid with "launched".
    state->launchedHandler =
        g_signal_connect(state->context.get(), "launched", G_CALLBACK(launched), state);
    g_app_info_launch_uris_async(G_APP_INFO(entry->info.get()), nullptr, state->context.get(),
                                 nullptr, launchFinished, state);
    launchFocus_.launched(entry->id, inputTime);
}

QIcon LinuxWorkspace::iconForFile(const std::string& path) {
    QIcon icon;
    if (const auto entry = entries_.entryAt(path))
        icon = icons::fromGIcon(g_app_info_get_icon(G_APP_INFO(entry->info.get())));
    else
        icon = icons::forFileType(path);
    return icon.isNull() ? icons::genericApplication() : icon;
}

std::string LinuxWorkspace::displayName(const std::string& path) {
    if (const auto entry = entries_.entryAt(path); entry && !entry->name.empty())
        return entry->name;
    glib::String name(g_filename_display_basename(path.c_str()));
    return name.get();
}

void LinuxWorkspace::openURL(const std::string& url) {
    // The asynchronous call reports "no handler" (and D-Bus failures) where others claim success.
    struct Request {
        std::string url;
        SystemLog* log;
    };
    g_app_info_launch_default_for_uri_async(
        url.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Request> request(static_cast<Request*>(data));
            GError* raw = nullptr;
            if (!g_app_info_launch_default_for_uri_finish(result, &raw)) {
                glib::Error error(raw);
                request->log->log("Kvip AI: kunne ikke åbne " + request->url + ": " +
                                  error->message);
            }
        },
        new Request{url, &log_});
}

std::vector<DesktopApplication> LinuxWorkspace::installedApplications() {
    return shownApplications(*entries_.rescan());
}

std::vector<DesktopApplication> LinuxWorkspace::knownApplications() {
    return shownApplications(*entries_.snapshot());
}

std::optional<std::string> LinuxWorkspace::applicationIDForFile(const std::string& path) {
    const auto id = xdg::desktopIDForPath(path);
    if (!id)
        return std::nullopt;
    // Asked of GIO itself (not the snapshot): a file chosen just now must count.
    glib::Object<GDesktopAppInfo> info(g_desktop_app_info_new((*id + ".desktop").c_str()));
    if (!info || !sameFile(glib::text(g_desktop_app_info_get_filename(info.get())), path))
        return std::nullopt;
    return id;
}

ObserverToken LinuxWorkspace::observeWake(std::function<void()> handler) {
    const std::uint64_t id = nextObserver_++;
    wake_.add(id, std::move(handler));
    return ObserverToken{id};
}

ObserverToken LinuxWorkspace::observeApplicationChanges(std::function<void()> handler) {
    const std::uint64_t id = nextObserver_++;
    applicationObservers_.emplace(id, std::move(handler));
    return ObserverToken{id};
}

void LinuxWorkspace::removeObserver(ObserverToken token) {
    wake_.remove(token.id);
    applicationObservers_.erase(token.id);
}

void LinuxWorkspace::reportApplicationChanges() {
    // A handler may end observations, its own included, while the report runs.
    for (std::uint64_t id = 0;;) {
        const auto next = applicationObservers_.upper_bound(id);
        if (next == applicationObservers_.end())
            return;
        id = next->first;
        const auto handler = next->second;
        handler();
    }
}

} // namespace kvip
