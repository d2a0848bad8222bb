#include "kvip/platform/PrivateFolder.hpp"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kvip {

std::optional<QString> privateFolderProblem(const QString& path) {
    struct stat facts{};
    // lstat: a link is refused whatever it points to, as the link itself may be anyone's.
    if (::lstat(QFile::encodeName(path).constData(), &facts) != 0)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(facts.st_mode))
        return QStringLiteral("%1 er ikke en mappe").arg(path);
    if (facts.st_uid != ::geteuid())
        return QStringLiteral("%1 ejes af en anden bruger").arg(path);
    if ((facts.st_mode & 07777) != 0700)
        return QStringLiteral("%1 har tilstanden %2, ikke 0700")
            .arg(path, QString::number(facts.st_mode & 07777, 8).rightJustified(4, u'0'));
    return std::nullopt;
}

std::optional<QString> makePrivateFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Made here, it is this user's; only the mode may have lost bits to the umask.
    if (::mkdir(name.constData(), 0700) == 0)
        ::chmod(name.constData(), 0700);
    return privateFolderProblem(path);
}

QString perUserTemporaryFolder(const QString& name) {
    // QDir::tempPath() takes $TMPDIR as it is, so a relative one would mean the current folder.
    const QString temporary =
        QDir::isAbsolutePath(QDir::tempPath()) ? QDir::tempPath() : QStringLiteral("/tmp");
    return QDir(temporary).filePath(QStringLiteral("%1-%2").arg(name).arg(::geteuid()));
}

} // namespace kvip
