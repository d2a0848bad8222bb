#include "kvip/platform/RegularFileRead.hpp"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvip {

namespace {

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT)
            return {};
        // A socket cannot be opened at all; like a FIFO it is no file to read.
        if (errno == ENXIO)
            return {RegularFileRead::Outcome::notRegular, {}, {}};
        return {RegularFileRead::Outcome::failed, {}, errorText(errno)};
    }
    struct stat facts{};
    if (::fstat(file.get(), &facts) != 0)
        return {RegularFileRead::Outcome::failed, {}, errorText(errno)};
    if (!S_ISREG(facts.st_mode))
        return {RegularFileRead::Outcome::notRegular, {}, {}};
    if (facts.st_size > maxBytes)
        return {RegularFileRead::Outcome::tooLarge, {}, {}};

    // The size may change while it is read: read one byte past the limit to notice.
    QByteArray bytes(static_cast<qsizetype>(facts.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return {RegularFileRead::Outcome::tooLarge, {}, {}};
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, maxBytes + 1));
        }
        const auto got = ::read(file.get(), bytes.data() + filled,
                                static_cast<std::size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {RegularFileRead::Outcome::failed, {}, errorText(errno)};
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return {RegularFileRead::Outcome::read, std::move(bytes), {}};
}

} // namespace kvip
