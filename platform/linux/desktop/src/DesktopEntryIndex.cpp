#include "DesktopEntryIndex.hpp"

#include "XdgPaths.hpp"
#include "kvip/linux/WindowEvidence.hpp"

#include <algorithm>
#include <dirent.h>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>

namespace kvip {

namespace {

// How long GIO's change reports must pause before a scan. GIO reports once until its next
// lookup (which a scan makes), so during a long burst a report follows every scan.
constexpr guint quietPeriodMs = 250;
// While changes go on, a scan starts no sooner than this after the one before, nor sooner than
// twenty times the time that one took: rescans then take at most a twentieth of the worker's
// time, however many entries there are.
constexpr auto scanSpacing = std::chrono::seconds(1);
constexpr int scanShareOfTime = 20;

constexpr std::string_view entrySuffix = ".desktop";

// A file of the applications folders, found by its name.
struct FoundFile {
    std::string id;
    std::string path;
    std::optional<struct stat> facts; // links followed; none when they cannot be had
};

// The files named "*.desktop" in `folder` and, at any depth, in its subfolders (whose names
// with "-" come before the file's in the ID), as GIO's lookups find them. An ID already found
// (in a folder of higher precedence) is skipped, whatever its file is. A folder reached a second
// time in the same walk (a link back up the tree) is not entered again.
void collect(const std::string& folder, const std::string& prefix,
             std::set<std::pair<dev_t, ino_t>>& entered, std::unordered_set<std::string>& ids,
             std::vector<FoundFile>& found) {
    // opendir opens with O_DIRECTORY | O_NONBLOCK: anything but a folder fails at once.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return;
    struct stat self{};
    if (::fstat(::dirfd(dir.get()), &self) != 0 ||
        !entered.emplace(self.st_dev, self.st_ino).second)
        return;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat facts{};
        const bool known = ::fstatat(::dirfd(dir.get()), item->d_name, &facts, 0) == 0;
        const std::string path = folder + "/" + std::string(name);
        if (name.size() > entrySuffix.size() && name.ends_with(entrySuffix)) {
            std::string id = prefix + std::string(name.substr(0, name.size() - entrySuffix.size()));
            if (ids.insert(id).second)
                found.push_back({std::move(id), path, known ? std::optional(facts) : std::nullopt});
        } else if (known && S_ISDIR(facts.st_mode)) {
            collect(path, prefix + std::string(name) + "-", entered, ids, found);
        }
    }
}

// The file that holds `id` in `folder`: "<id>.desktop", or the rest of the ID in the subfolder
// named by the part before a "-". Present means any kind of file, as for the listing.
std::optional<std::string> fileFor(const std::string& folder, const std::string& id) {
    struct stat facts{};
    std::string direct = folder + "/" + id + std::string(entrySuffix);
    if (::lstat(direct.c_str(), &facts) == 0)
        return direct;
    for (auto dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1)) {
        const std::string part = id.substr(0, dash);
        if (part.empty() || part == "." || part == "..")
            continue; // no folder's listing has such a subfolder
        const std::string subfolder = folder + "/" + part;
        if (::stat(subfolder.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode))
            if (auto found = fileFor(subfolder, id.substr(dash + 1)))
                return found;
    }
    return std::nullopt;
}

DesktopEntryIndex::FileStamp stampOf(const struct stat& facts) {
    return {facts.st_dev, facts.st_ino, facts.st_size, facts.st_mtim, facts.st_ctim};
}

bool readable(const std::optional<struct stat>& facts) {
    return facts && S_ISREG(facts->st_mode) && facts->st_size <= DesktopEntry::maxFileBytes;
}

// GIO watches the folders only until it has reported a change, and again from its next
// lookup. A scan that rereads no entry must still make one: an ID that no file name can hold.
void watchFoldersAgain() {
    glib::Object<GDesktopAppInfo> none(g_desktop_app_info_new("/"));
}

std::shared_ptr<const DesktopEntryIndex::Snapshot>
scanAll(const std::shared_ptr<const DesktopEntryIndex::Snapshot>& previous) {
    watchFoldersAgain();
    std::unordered_set<std::string> ids;
    std::vector<FoundFile> found;
    for (const std::string& folder : xdg::applicationFolders()) {
        std::set<std::pair<dev_t, ino_t>> entered; // a link may lead into another folder's tree
        collect(folder, "", entered, ids, found);
    }

    auto snapshot = std::make_shared<DesktopEntryIndex::Snapshot>();
    for (FoundFile& file : found) {
        if (!readable(file.facts))
            continue; // never opened: a FIFO would block, a device or huge file is no entry
        const auto stamp = stampOf(*file.facts);
        std::shared_ptr<const DesktopEntry> entry;
        if (previous)
            if (const auto at = previous->byPath.find(file.path);
                at != previous->byPath.end() && previous->stamps[at->second] == stamp &&
                previous->entries[at->second]->id == file.id)
                entry = previous->entries[at->second];
        if (!entry)
            entry = DesktopEntry::read(file.path, file.id);
        if (entry && !entry->hidden)
            snapshot->add(std::move(entry), stamp);
    }
    return snapshot;
}

} // namespace

bool DesktopEntryIndex::FileStamp::operator==(const FileStamp& other) const {
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return device == other.device && inode == other.inode && size == other.size &&
           same(modified, other.modified) && same(changed, other.changed);
}

const DesktopEntry*
DesktopEntryIndex::Snapshot::find(const std::unordered_map<std::string, std::size_t>& map,
                                  const std::string& key) const {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : entries[found->second].get();
}

void DesktopEntryIndex::Snapshot::add(std::shared_ptr<const DesktopEntry> entry,
                                      const FileStamp& stamp) {
    const std::size_t index = entries.size();
    byID.emplace(entry->id, index);
    byPath.emplace(entry->path, index);
    if (!entry->startupWMClass.empty())
        byStartupWMClass[entry->startupWMClass].push_back(index);
    byFoldedID[foldedForMatching(entry->id)].push_back(index);
    if (!entry->executable.empty())
        byExecutableName[programName(entry->executable)].push_back(index);
    entries.push_back(std::move(entry));
    stamps.push_back(stamp);
}

DesktopEntryIndex::DesktopEntryIndex(std::function<void()> onScanned)
    : onScanned_(std::move(onScanned)) {
    monitor_ = g_app_info_monitor_get();
    changedHandler_ =
        g_signal_connect(monitor_, "changed", G_CALLBACK(&DesktopEntryIndex::onChanged), this);
    scanRequested_ = true;
    worker_ = std::thread([this] { scanWhenAsked(); });
}

DesktopEntryIndex::~DesktopEntryIndex() {
    g_signal_handler_disconnect(monitor_, changedHandler_);
    if (quietTimer_)
        g_source_remove(quietTimer_);
    g_object_unref(monitor_);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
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
    wake_.notify_all();
}

gboolean DesktopEntryIndex::quietPeriodOver(gpointer self) {
    auto* index = static_cast<DesktopEntryIndex*>(self);
    index->quietTimer_ = 0;
    {
        std::lock_guard lock(index->mutex_);
        index->scanRequested_ = true;
    }
    index->wake_.notify_all();
    return G_SOURCE_REMOVE;
}

void DesktopEntryIndex::scanWhenAsked() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || scanRequested_; });
        const auto earliest = lastScanStart_ + std::max<std::chrono::steady_clock::duration>(
                                                   scanSpacing, scanShareOfTime * lastScanTime_);
        if (wake_.wait_until(lock, earliest, [this] { return stopping_; }))
            return;
        scanRequested_ = false;
        changePending_ = false;
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        scan();
        lock.lock();
        lastScanStart_ = start;
        lastScanTime_ = std::chrono::steady_clock::now() - start;
        // Told only once the changes have stopped: a report within the quiet period means
        // another scan follows, which tells instead. So a burst is told once.
        const auto stillChanging = [this] { return stopping_ || scanRequested_ || changePending_; };
        if (!wake_.wait_for(lock, std::chrono::milliseconds(quietPeriodMs), stillChanging) &&
            onScanned_) {
            lock.unlock();
            onScanned_();
            lock.lock();
        }
    }
}

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::scan() {
    std::uint64_t started = 0;
    std::shared_ptr<const Snapshot> previous;
    {
        std::lock_guard lock(mutex_);
        started = ++scansStarted_;
        previous = current_;
    }
    auto snapshot = scanAll(previous);
    std::unique_lock lock(mutex_);
    // Two scans may overlap (the worker's and one asked for on another thread): the one that
    // started last has looked last, and an older one finishing after it is not published.
    if (started > publishedScan_) {
        publishedScan_ = started;
        previous = std::exchange(current_, snapshot);
        published_.notify_all();
    }
    lock.unlock();
    // The old snapshot is released after the lock: freeing it takes a while.
    previous.reset();
    return snapshot;
}

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::snapshot() {
    std::unique_lock lock(mutex_);
    published_.wait(lock, [this] { return current_ != nullptr; });
    return current_;
}

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::rescan() {
    return scan();
}

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::known() {
    std::lock_guard lock(mutex_);
    return current_;
}

std::shared_ptr<const DesktopEntry> DesktopEntryIndex::entry(const std::string& id) {
    if (const auto known = this->known())
        if (const auto found = known->byID.find(id); found != known->byID.end())
            return known->entries[found->second];
    return entryNow(id);
}

std::shared_ptr<const DesktopEntry> DesktopEntryIndex::entryNow(const std::string& id) {
    // An ID names a file below the folders: one that would lead out of them names none.
    if (id.empty() || id.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        return nullptr;
    for (const std::string& folder : xdg::applicationFolders())
        if (const auto path = fileFor(folder, id)) {
            // The first folder holding the ID decides, as for the listing.
            const auto entry = DesktopEntry::read(*path, id);
            return entry && !entry->hidden ? entry : nullptr;
        }
    return nullptr;
}

std::shared_ptr<const DesktopEntry> DesktopEntryIndex::entryAt(const std::string& path) {
    if (const auto known = this->known()) {
        if (const auto found = known->byPath.find(path); found != known->byPath.end())
            return known->entries[found->second];
    }
    return DesktopEntry::read(path);
}

} // namespace kvip
