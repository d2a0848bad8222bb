#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>

namespace kvip {

// An open file, closed with its owner.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Reading a file that someone else may have replaced by anything: a FIFO, a device, a folder or
// a file far too large. Links are followed; a link that leads nowhere is not a file (notRegular),
// as a missing file would be. Opening never waits for a writer.
struct RegularFileRead {
    enum class Outcome { missing, read, notRegular, tooLarge, failed };
    Outcome outcome = Outcome::missing;
    QByteArray bytes;    // when read
    QString error;       // when failed
    FileDescriptor file; // when read: the file still open, to read it again as it was
};

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes);

// The first `bytes` of an open file again, from its start, piece by piece into `sink` (which
// returns false to stop); the reason when reading failed.
std::optional<QString> readAgain(const FileDescriptor& file, qint64 bytes,
                                 const std::function<bool(std::string_view)>& sink);

} // namespace kvip
