#pragma once

#include "DesktopEntry.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kvip {

// Every desktop entry in the applications folders, kept as an immutable snapshot that lookups
// read without touching the files. The folders are walked as GIO walks them (the first folder
// holding an ID decides, subfolders give the ID their names), but each file is read only when
// it is a regular file of a sane size, and only when it has changed since the last snapshot: a
// rescan rereads what changed, so a file rewritten again and again costs one read per scan.
// A new snapshot is scanned in the background once GIO's change reports have been quiet for a
// moment, so a burst of changes (a package update) costs one scan, not one per file; while
// changes go on without a pause, scans are spaced so that they take a small share of the time.
class DesktopEntryIndex {
public:
    // What a file was like when it was read; a rewrite changes at least its change time.
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const FileStamp& other) const;
    };

    struct Snapshot {
        std::vector<std::shared_ptr<const DesktopEntry>> entries; // precedence order
        std::vector<FileStamp> stamps;                            // of each entry's file
        std::unordered_map<std::string, std::size_t> byID;
        std::unordered_map<std::string, std::size_t> byPath;
        std::unordered_map<std::string, std::vector<std::size_t>> byStartupWMClass;
        std::unordered_map<std::string, std::vector<std::size_t>> byFoldedID;
        std::unordered_map<std::string, std::vector<std::size_t>> byExecutableName;

        const DesktopEntry* find(const std::unordered_map<std::string, std::size_t>& map,
                                 const std::string& key) const;
        void add(std::shared_ptr<const DesktopEntry> entry, const FileStamp& stamp);
    };

    // Make on the thread that runs the GLib main context (the Qt main thread): GIO's change
    // monitor reports there. Starts the first scan in the background. `onScanned` runs on the
    // scanning thread once a background scan has been published and no change has been
    // reported for a quiet period after it: once per burst of changes.
    explicit DesktopEntryIndex(std::function<void()> onScanned = {});
    ~DesktopEntryIndex();
    DesktopEntryIndex(const DesktopEntryIndex&) = delete;
    DesktopEntryIndex& operator=(const DesktopEntryIndex&) = delete;

    // The entry with this ID, or null. Known IDs are answered from the snapshot; an ID the
    // snapshot lacks (or any ID before the first snapshot) is looked up in the folders.
    std::shared_ptr<const DesktopEntry> entry(const std::string& id);
    // The entry with this ID as the folders hold it now, never from the snapshot.
    static std::shared_ptr<const DesktopEntry> entryNow(const std::string& id);
    // The entry read from the file at `path` (the winning entry when the snapshot has it), or
    // null when the file is no valid application entry.
    std::shared_ptr<const DesktopEntry> entryAt(const std::string& path);
    // The current snapshot; waits for the first scan when none has finished.
    std::shared_ptr<const Snapshot> snapshot();
    // Scans now on the calling thread (any thread) and publishes the result.
    std::shared_ptr<const Snapshot> rescan();

private:
    static void onChanged(GAppInfoMonitor*, gpointer self);
    static gboolean quietPeriodOver(gpointer self);
    void changeReported();
    // The worker's loop. One thread for the index's whole life: a thread made for each scan
    // leaves an arena of freed memory behind in malloc now and then, and a long burst of
    // changes makes many scans.
    void scanWhenAsked();
    // Scans on the calling thread and publishes the result unless a later scan has already.
    std::shared_ptr<const Snapshot> scan();
    std::shared_ptr<const Snapshot> known();

    std::mutex mutex_;
    std::condition_variable published_; // a snapshot has been published
    std::condition_variable wake_;      // the worker has something to do
    std::shared_ptr<const Snapshot> current_;
    bool scanRequested_ = false;
    bool changePending_ = false; // reported since the last scan started
    bool stopping_ = false;
    std::uint64_t scansStarted_ = 0;
    std::uint64_t publishedScan_ = 0;                     // the number of the current snapshot's
    std::chrono::steady_clock::time_point lastScanStart_; // of the worker's last scan
    std::chrono::steady_clock::duration lastScanTime_{};
    std::function<void()> onScanned_;
    std::thread worker_;
    GAppInfoMonitor* monitor_ = nullptr;
    gulong changedHandler_ = 0;
    guint quietTimer_ = 0; // the pending scan after a change, on the main context
};

} // namespace kvip
