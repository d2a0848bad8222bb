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

RegularFileRead unread(RegularFileRead::Outcome outcome, QString error = {}) {
    RegularFileRead read;
    read.outcome = outcome;
    read.error = std::move(error);
    return read;
}

} // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const QByteArray name = QFile::encodeName(path);
    FileDescriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        // A link to nothing is something at the path all the same: no file to read, and no
        // place to create one through.
        struct stat link{};
        if (errno == ENOENT)
            return ::lstat(name.constData(), &link) == 0
                       ? unread(RegularFileRead::Outcome::notRegular)
                       : unread(RegularFileRead::Outcome::missing);
        // A socket cannot be opened at all; like a FIFO it is no file to read.
        if (errno == ENXIO)
            return unread(RegularFileRead::Outcome::notRegular);
        return unread(RegularFileRead::Outcome::failed, errorText(errno));
    }
    struct stat facts{};
    if (::fstat(file.get(), &facts) != 0)
        return unread(RegularFileRead::Outcome::failed, errorText(errno));
    if (!S_ISREG(facts.st_mode))
        return unread(RegularFileRead::Outcome::notRegular);
    if (facts.st_size > maxBytes)
        return unread(RegularFileRead::Outcome::tooLarge);

    // The size may change while it is read: read one byte past the limit to notice.
    QByteArray bytes(static_cast<qsizetype>(facts.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return unread(RegularFileRead::Outcome::tooLarge);
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, maxBytes + 1));
        }
        const auto got = ::read(file.get(), bytes.data() + filled,
                                static_cast<std::size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return unread(RegularFileRead::Outcome::failed, errorText(errno));
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    RegularFileRead read;
    read.outcome = RegularFileRead::Outcome::read;
    read.bytes = std::move(bytes);
    read.file = std::move(file);
    return read;
}

std::optional<QString> readAgain(const FileDescriptor& file, qint64 bytes,
                                 const std::function<bool(std::string_view)>& sink) {
    char piece[64 * 1024];
    for (qint64 offset = 0; offset < bytes;) {
        const auto got = ::pread(
            file.get(), piece,
            static_cast<std::size_t>(std::min<qint64>(sizeof piece, bytes - offset)), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errorText(errno);
        if (got == 0)
            break; // cut short since: what is left is all there is
        if (!sink(std::string_view(piece, static_cast<std::size_t>(got))))
            break;
        offset += got;
    }
    return std::nullopt;
}

} // namespace kvip
