#pragma once

// How the catalogue benchmarks get a desktop of their own: GLib and the Linux backend list only
// the entries a run writes into a temporary folder.

#include "kvip/linux/LinuxPlatform.hpp"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

namespace kvip::bench {

// Where a run writes its entries, below its temporary folder.
inline QString entriesFolder(const QTemporaryDir& root) {
    return root.filePath(QStringLiteral("data/applications"));
}

// The application object and the Linux platform over the entries folder alone (an empty folder
// stands for the system's). Made once the entries are written: GLib reads the folders once,
// before its first use, which comes with the backend and the application object.
class GeneratedDesktop {
public:
    GeneratedDesktop(const QTemporaryDir& root, int& argc, char** argv)
        : listed_(listOnlyEntriesOf(root)), app_(argc, argv),
          platform_(listed_ ? createPlatform() : nullptr) {}

    // None, after saying why on stderr, when the folders or the platform could not be made.
    LinuxPlatform* platform() const { return platform_.get(); }

private:
    static bool listOnlyEntriesOf(const QTemporaryDir& root) {
        if (!QDir().mkpath(root.filePath(QStringLiteral("system")))) {
            std::fprintf(stderr, "cannot make the folders\n");
            return false;
        }
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("system")).toUtf8());
        initializeLinuxBackend();
        return true;
    }
    static std::unique_ptr<LinuxPlatform> createPlatform() {
        std::string error;
        auto platform = LinuxPlatform::create(&error);
        if (!platform) {
            std::fprintf(stderr, "no Linux platform: %s\n", error.c_str());
        }
        return platform;
    }

    bool listed_;
    QApplication app_;
    std::unique_ptr<LinuxPlatform> platform_;
};

} // namespace kvip::bench
