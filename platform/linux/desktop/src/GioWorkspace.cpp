/*
 * Answers questions about installed applications from the desktop entry index, with GIO as the
 * fallback for other files, and tells observers about changes. The index reports a finished scan
 * on its own thread; the constructor's callback queues that report to the main thread, where
 * reportApplicationChanges() runs the observers. Front application changes are reported by a
 * derived class and run their observers at once. All observers draw their IDs from one counter, so
 * an ID belongs to a single registration and removeObserver() can try every collection.
 */
#include "GioWorkspace.hpp"

#include "GioIcons.hpp"
#include "XdgPaths.hpp"
#include "kvip/core/AppID.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace kvip {

namespace {

// Compares the paths as text after making them absolute and removing "." and "..": "/a/./b" equals
// "/a/b", but a symbolic link does not equal its target.
bool sameFile(const std::string& a, const std::string& b) {
    glib::String first(g_canonicalize_filename(a.c_str(), nullptr));
    glib::String second(g_canonicalize_filename(b.c_str(), nullptr));
    return g_strcmp0(first.get(), second.get()) == 0;
}

std::vector<DesktopApplication> shownApplications(const DesktopEntryIndex::Snapshot& snapshot) {
    std::vector<DesktopApplication> applications;
    for (const auto& entry : snapshot.entries)
        if (entry->shown)
            applications.push_back(DesktopApplication{entry->id, entry->name, entry->path});
    return applications;
}

} // namespace

void onMainThreadLater(std::function<void()> work) {
    // Queued even when called on the main thread, so `work` never runs inside the caller. The
    // application object must exist by then.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

GioWorkspace::GioWorkspace(SystemLog& log)
    : log_(log), entries_([report = boundTo(lifetime_, [this] { reportApplicationChanges(); })] {
          // Runs on the scanning thread, so it only passes the report on. `report` is bound to
          // lifetime_, which is declared before entries_ and is therefore built first.
          onMainThreadLater(report);
      }),
      wake_(log) {
    icons::useFallbackThemeWhenBare();
}

RunningApplication GioWorkspace::record(const DesktopEntry& entry) {
    return RunningApplication{entry.id, entry.path, entry.name};
}

std::shared_ptr<const DesktopEntry> GioWorkspace::entryOf(const std::string& appID) {
    return entries_.entry(canonicalAppID(appID));
}

std::optional<std::string> GioWorkspace::urlForApplication(const std::string& appID) {
    const auto entry = entryOf(appID);
    return entry ? std::optional(entry->path) : std::nullopt;
}

QIcon GioWorkspace::iconForFile(const std::string& path) {
    QIcon icon;
    // An entry without a usable icon gets the generic application icon, not the icon of its file
    // type.
    if (const auto entry = entries_.entryAt(path))
        icon = icons::fromGIcon(g_app_info_get_icon(G_APP_INFO(entry->info.get())));
    else
        icon = icons::forFileType(path);
    return icon.isNull() ? icons::genericApplication() : icon;
}

std::string GioWorkspace::displayName(const std::string& path) {
    if (const auto entry = entries_.entryAt(path); entry && !entry->name.empty())
        return entry->name;
    glib::String name(g_filename_display_basename(path.c_str()));
    return name.get();
}

void GioWorkspace::openURL(const std::string& url) {
    // The asynchronous call reports "no handler" (and D-Bus failures) where others claim success.
    struct Request {
        // Copied, because the launch can finish after the caller's string has gone.
        std::string url;
        // The log must outlive the launch, since the callback writes to it.
        SystemLog* log;
    };
    g_app_info_launch_default_for_uri_async(
        url.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            // Takes back the request released to GIO below, so it is freed on success and failure
            // alike.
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

std::vector<DesktopApplication> GioWorkspace::installedApplications() {
    // Scans on the calling thread, so the caller waits for the whole scan; knownApplications()
    // waits only when no snapshot exists yet.
    return shownApplications(*entries_.rescan());
}

std::vector<DesktopApplication> GioWorkspace::knownApplications() {
    return shownApplications(*entries_.snapshot());
}

std::optional<std::string> GioWorkspace::applicationIDForFile(const std::string& path) {
    const auto id = xdg::desktopIDForPath(path);
    if (!id)
        return std::nullopt;
    // Looked up in the folders (not the snapshot): a file chosen just now must count.
    const auto entry = DesktopEntryIndex::entryNow(*id);
    // An ID can belong to a file in an earlier folder: if a user's own folder holds the same ID as
    // a system file, choosing the system file gives no ID, since the ID would mean the user's
    // entry.
    if (!entry || !sameFile(entry->path, path))
        return std::nullopt;
    return id;
}

ObserverToken GioWorkspace::observeWake(std::function<void()> handler) {
    const std::uint64_t id = nextObserver_++;
    wake_.add(id, std::move(handler));
    return ObserverToken{id};
}

ObserverToken GioWorkspace::addObserver(Observers& observers, std::function<void()> handler) {
    const std::uint64_t id = nextObserver_++;
    observers.emplace(id, std::move(handler));
    return ObserverToken{id};
}

ObserverToken GioWorkspace::observeApplicationChanges(std::function<void()> handler) {
    return addObserver(applicationObservers_, std::move(handler));
}

ObserverToken GioWorkspace::observeFrontApplicationChanges(std::function<void()> handler) {
    return addObserver(frontObservers_, std::move(handler));
}

void GioWorkspace::removeObserver(ObserverToken token) {
    // Only one of these holds the token's ID; erasing it from the other maps does nothing.
    wake_.remove(token.id);
    applicationObservers_.erase(token.id);
    frontObservers_.erase(token.id);
}

void GioWorkspace::reportApplicationChanges() {
    notify(applicationObservers_);
}

void GioWorkspace::reportFrontApplicationChange() {
    notify(frontObservers_);
}

void GioWorkspace::notify(const Observers& observers) {
    // IDs start at 1, so 0 comes before the first. Searching again after each handler keeps the
    // walk valid when handlers erase entries: with 1, 2 and 5, if 2 removes 5, the next search
    // ends the loop. An observer added meanwhile has a higher ID and runs in this pass too.
    for (std::uint64_t id = 0;;) {
        const auto next = observers.upper_bound(id);
        if (next == observers.end())
            return;
        id = next->first;
        // A copy, so a handler that removes its own observation does not destroy the function
        // while it runs.
        const auto handler = next->second;
        handler();
    }
}

} // namespace kvip
