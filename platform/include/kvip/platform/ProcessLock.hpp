#pragma once

#include <QString>

namespace kvip {

// An exclusive kernel lock (flock) on a file, held exactly while this object lives and its
// process runs: the kernel drops it when the process ends, however it ends, so what the file
// holds means nothing and a lock left by a crash never blocks. The file is never removed
// (removing it would let a later copy lock a new file while this one still holds the old).
class ProcessLock {
public:
    enum class Outcome { locked, heldElsewhere, failed };

    ProcessLock() = default;
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Takes the lock on `path` (made, mode 0600, when missing) without waiting. `failed` (with
    // the reason) when the path cannot be opened as a regular file. Locked already: `locked`.
    Outcome tryLock(const QString& path, QString* error = nullptr);
    bool isLocked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace kvip
