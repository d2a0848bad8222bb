#include "kvip/platform/ProcessLock.hpp"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvip {

ProcessLock::~ProcessLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

ProcessLock::Outcome ProcessLock::tryLock(const QString& path, QString* error) {
    if (fd_ >= 0)
        return Outcome::locked;
    const auto systemError = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    const auto fail = [error](int fd, const QString& reason) {
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = reason;
        return Outcome::failed;
    };
    // Close-on-exec, so that no program started from here inherits the lock. Never following
    // a link nor waiting on a FIFO.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return fail(fd, systemError());
    struct stat facts{};
    if (::fstat(fd, &facts) != 0)
        return fail(fd, systemError());
    if (!S_ISREG(facts.st_mode))
        return fail(fd, QStringLiteral("ikke en almindelig fil"));
    // flock, not fcntl: its lock belongs to this open file, so closing another descriptor of the
    // same file elsewhere in the process cannot drop it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return fail(fd, systemError());
        ::close(fd);
        return Outcome::heldElsewhere;
    }
    fd_ = fd;
    return Outcome::locked;
}

} // namespace kvip
