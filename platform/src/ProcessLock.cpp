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
    const auto fail = [&](int number) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(number));
        return Outcome::failed;
    };
    // Close-on-exec, so that no program started from here inherits the lock. Never following
    // a link nor waiting on a FIFO.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return fail(errno);
    struct stat facts{};
    const int statError = ::fstat(fd, &facts) != 0 ? errno : 0;
    if (statError != 0 || !S_ISREG(facts.st_mode)) {
        ::close(fd);
        if (statError == 0 && error)
            *error = QStringLiteral("ikke en almindelig fil");
        return statError != 0 ? fail(statError) : Outcome::failed;
    }
    // flock, not fcntl: its lock belongs to this open file, so closing another descriptor of the
    // same file elsewhere in the process cannot drop it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int number = errno;
        ::close(fd);
        return number == EWOULDBLOCK ? Outcome::heldElsewhere : fail(number);
    }
    fd_ = fd;
    return Outcome::locked;
}

} // namespace kvip
