/*
 * Builds a throwaway home folder with one application entry and points the process environment at
 * it.
 */
#include "kvip/testsupport/TestHome.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace kvip::testing {

QString homeWithApplicationEntry(const QString& fileName,
                                 QByteArray (*entry)(const QString& home)) {
    // Static, so the folder outlives the call and goes at exit; a second call would reuse it.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    QDir(home.path()).mkpath(".local/share/applications");
    QFile file(home.path() + "/.local/share/applications/" + fileName);
    const QByteArray contents = entry(home.path());
    // A short write counts as failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    return home.path();
}

} // namespace kvip::testing
