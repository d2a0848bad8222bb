/*
 * Carries one replacement through a single descriptor: the constructor opens the temporary file,
 * write fills it and commit finishes it. The first failure stays in error_, after which write and
 * commit return at once, so a failed constructor surfaces from either.
 */
#include "RegularFileWrite.hpp"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvip {

namespace {

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// "<path>.XXXXXX" with six random letters and digits, as Qt's own temporary files are named.
QString temporaryName(const QString& path) {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path + QLatin1Char('.');
    // sizeof counts the closing NUL: 63 - 1 gives bounded(62), so indexes run from 0 to 61.
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name;
}

} // namespace

FileReplacement::FileReplacement(QString path) : path_(std::move(path)) {
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = temporaryName(path_);
        // O_EXCL with O_NOFOLLOW: a new file of our own, never one a link leads to.
        fd_ = ::open(QFile::encodeName(temporary_).constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        // Saved first, as clear() may change errno. An empty temporary_ leaves the destructor
        // nothing to unlink.
        const int error = errno;
        temporary_.clear();
        fail(errorText(error));
    }
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.isEmpty())
        ::unlink(QFile::encodeName(temporary_).constData());
}

void FileReplacement::fail(const QString& what) {
    if (!error_)
        error_ = what;
}

bool FileReplacement::write(std::string_view bytes) {
    while (!error_ && !bytes.empty()) {
        const auto written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno != EINTR)
                fail(errorText(errno));
            continue;
        }
        // A short count (a disk that is filling) is followed by a write that says why.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return !error_;
}

std::optional<QString> FileReplacement::commit() {
    if (error_)
        return error_;
    const QByteArray path = QFile::encodeName(path_);
    struct stat replaced{};
    // A replaced file's mode 0100640, masked with 07777, gives 0640; otherwise 0666 less the umask
    // stands.
    if (::lstat(path.constData(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
        ::fchmod(fd_, replaced.st_mode & 07777) != 0)
        fail(errorText(errno));
    // Synced before the rename, so that a crash cannot leave the name on contents that never
    // reached the disk.
    if (!error_ && ::fdatasync(fd_) != 0)
        fail(errorText(errno));
    if (::close(fd_) != 0)
        fail(errorText(errno));
    // Even a close that reports an error has ended the descriptor's use; the destructor must not
    // close it again.
    fd_ = -1;
    if (!error_ && std::rename(QFile::encodeName(temporary_).constData(), path.constData()) != 0)
        fail(errorText(errno));
    // After a failure the name stays set, and the destructor unlinks the file.
    if (!error_)
        temporary_.clear();
    return error_;
}

} // namespace kvip
