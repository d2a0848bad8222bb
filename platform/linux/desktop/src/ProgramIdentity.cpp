/*
 * Finds the running binary through /proc and, starting from its folder, the data folders shipped
 * with it.
 */
#include "ProgramIdentity.hpp"

#include <QDir>
#include <QFileInfo>
#include <climits>
#include <unistd.h>

namespace kvip {

std::string runningProgram() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length))
                      : std::string(programLogIdentifier);
}

QString shippedFolder(const QString& name, const QString& marker) {
    const QDir programDir = QFileInfo(QString::fromStdString(runningProgram())).absoluteDir();
    // For /usr/bin/kvip-ai and the name "x", this tries /usr/share/kvip-ai/x, then /usr/x.
    for (const QString& relative : {QStringLiteral("../share/kvip-ai/"), QStringLiteral("../")}) {
        const QString folder = QDir::cleanPath(programDir.filePath(relative + name));
        if (QFileInfo::exists(folder + QLatin1Char('/') + marker))
            return folder;
    }
    return {};
}

} // namespace kvip
