#include "DesktopEntryIndex.hpp"

#include "XdgPaths.hpp"
#include "kvip/linux/WindowEvidence.hpp"

#include <algorithm>
#include <utility>

namespace kvip {

namespace {

// How long GIO's change reports must pause before a scan. GIO reports once until the next
// listing, so during a long burst this spaces the scans by a scan's time and this pause.
constexpr guint quietPeriodMs = 250;

// The rank of the applications folder holding `path`: 0 for the data home, then each data dir.
std::size_t folderRank(const std::vector<std::string>& folders, const std::string& path) {
    for (std::size_t rank = 0; rank < folders.size(); ++rank)
        if (path.starts_with(folders[rank]))
            return rank;
    return folders.size();
}

std::shared_ptr<const DesktopEntryIndex::Snapshot> scanAll() {
    std::vector<std::shared_ptr<const DesktopEntry>> found;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item; item = item->next)
        if (G_IS_DESKTOP_APP_INFO(item->data))
            found.push_back(DesktopEntry::from(G_DESKTOP_APP_INFO(item->data)));
    g_list_free_full(all, g_object_unref);
    // GIO lists each ID once, from the folder that wins, but not in the folders' order.
    std::vector<std::string> folders;
    for (const std::string& folder : xdg::applicationFolders())
        folders.push_back(folder + "/");
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        return folderRank(folders, a->path) < folderRank(folders, b->path);
    });

    auto snapshot = std::make_shared<DesktopEntryIndex::Snapshot>();
    for (auto& entry : found) {
        if (entry->id.empty() || snapshot->byID.contains(entry->id))
            continue;
        const std::size_t index = snapshot->entries.size();
        snapshot->entries.push_back(entry);
        snapshot->byID.emplace(entry->id, index);
        snapshot->byPath.emplace(entry->path, index);
        if (!entry->startupWMClass.empty())
            snapshot->byStartupWMClass[entry->startupWMClass].push_back(index);
        snapshot->byFoldedID[foldedForMatching(entry->id)].push_back(index);
        if (!entry->executable.empty())
            snapshot->byExecutableName[programName(entry->executable)].push_back(index);
    }
    return snapshot;
}

} // namespace

const DesktopEntry*
DesktopEntryIndex::Snapshot::find(const std::unordered_map<std::string, std::size_t>& map,
                                  const std::string& key) const {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : entries[found->second].get();
}

DesktopEntryIndex::DesktopEntryIndex(std::function<void()> onScanned)
    : onScanned_(std::move(onScanned)) {
    monitor_ = g_app_info_monitor_get();
    changedHandler_ =
        g_signal_connect(monitor_, "changed", G_CALLBACK(&DesktopEntryIndex::onChanged), this);
    scanInBackground();
}

DesktopEntryIndex::~DesktopEntryIndex() {
    g_signal_handler_disconnect(monitor_, changedHandler_);
    if (quietTimer_)
        g_source_remove(quietTimer_);
    g_object_unref(monitor_);
    {
        std::lock_guard lock(mutex_);
        scanAgain_ = false;
        stopping_ = true;
    }
    published_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void DesktopEntryIndex::onChanged(GAppInfoMonitor*, gpointer self) {
    static_cast<DesktopEntryIndex*>(self)->changeReported();
}

void DesktopEntryIndex::changeReported() {
    if (quietTimer_)
        g_source_remove(quietTimer_);
    quietTimer_ = g_timeout_add(quietPeriodMs, &quietPeriodOver, this);
    {
        std::lock_guard lock(mutex_);
        changePending_ = true;
    }
    published_.notify_all();
}

gboolean DesktopEntryIndex::quietPeriodOver(gpointer self) {
    auto* index = static_cast<DesktopEntryIndex*>(self);
    index->quietTimer_ = 0;
    index->scanInBackground();
    return G_SOURCE_REMOVE;
}

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::scanCounted() {
    ++scansRunning_;
    auto snapshot = scanAll();
    --scansRunning_;
    return snapshot;
}

void DesktopEntryIndex::scanInBackground() {
    std::unique_lock lock(mutex_);
    if (scanning_) {
        scanAgain_ = true;
        return;
    }
    scanning_ = true;
    lock.unlock();
    if (worker_.joinable())
        worker_.join(); // the previous worker has left its loop already
    worker_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        do {
            scanAgain_ = false;
            changePending_ = false;
            lock.unlock();
            publish(scanCounted());
            lock.lock();
            // Told only once the changes have stopped: a report within the quiet period means
            // another scan follows, which tells instead. So a burst is told once.
            const auto stillChanging = [this] { return stopping_ || scanAgain_ || changePending_; };
            if (!published_.wait_for(lock, std::chrono::milliseconds(quietPeriodMs),
                                     stillChanging) &&
                onScanned_) {
                lock.unlock();
                onScanned_();
                lock.lock();
            }
        } while (scanAgain_);
        scanning_ = false;
    });
}

void DesktopEntryIndex::publish(std::shared_ptr<const Snapshot> snapshot) {
    std::unique_lock lock(mutex_);
    // The old snapshot is released after the lock: freeing it takes a while.
    snapshot = std::exchange(current_, std::move(snapshot));
    published_.notify_all();
    lock.unlock();
}

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::snapshot() {
    std::unique_lock lock(mutex_);
    published_.wait(lock, [this] { return current_ != nullptr; });
    return current_;
}

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::rescan() {
    auto snapshot = scanCounted();
    publish(snapshot);
    return snapshot;
}

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::known() {
    std::lock_guard lock(mutex_);
    return current_;
}

std::shared_ptr<const DesktopEntry> DesktopEntryIndex::entry(const std::string& id) {
    if (id.empty())
        return nullptr;
    if (const auto known = this->known()) {
        if (const auto found = known->byID.find(id); found != known->byID.end())
            return known->entries[found->second];
        if (scansRunning_ > 0)
            return nullptr;
    }
    glib::Object<GDesktopAppInfo> info(g_desktop_app_info_new((id + ".desktop").c_str()));
    return info ? DesktopEntry::from(info.get(), id) : nullptr;
}

std::shared_ptr<const DesktopEntry> DesktopEntryIndex::entryAt(const std::string& path) {
    if (const auto known = this->known()) {
        if (const auto found = known->byPath.find(path); found != known->byPath.end())
            return known->entries[found->second];
    }
    glib::Object<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.c_str()));
    return info ? DesktopEntry::from(info.get()) : nullptr;
}

} // namespace kvip
