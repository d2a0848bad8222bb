// kvip-ai: the tray utility, or with --record-trace a recorder of live pointer events.

#include "kvip/linux/DisplayCheck.hpp"
#include "kvip/linux/LinuxPlatform.hpp"
#include "kvip/linux/TerminationSignals.hpp"
#include "kvip/platform/JsonFileDefaults.hpp"
#include "shell/AppDelegate.hpp"
#include "shell/CommandLine.hpp"
#include "shell/SingleInstance.hpp"
#include "shell/TraceRecorder.hpp"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <memory>

namespace {

void printError(const QString& message) {
    std::fprintf(stderr, "kvip-ai: %s\n", message.toLocal8Bit().constData());
}

// `defaults`, when given, gets its last change written before the program leaves.
std::unique_ptr<kvip::LinuxPlatform>
makePlatform(kvip::JsonFileDefaults* const* defaults = nullptr) {
    std::string error;
    auto platform = kvip::LinuxPlatform::create(&error);
    if (!platform) {
        printError(QString::fromStdString(error));
        return nullptr;
    }
    platform->onDisplayLost = [defaults] {
        printError(QStringLiteral("forbindelsen til skærmen (X-serveren) blev afbrudt"));
        if (defaults && *defaults) {
            (*defaults)->sync();
        }
        // The toolkit's own connection is gone as well: leave without running anything that
        // might still reach for it.
        std::fflush(stderr);
        std::_Exit(1);
    };
    return platform;
}

// Records until SIGINT, SIGTERM or SIGHUP, then writes the rest and ends normally.
int recordTrace(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        printError(QStringLiteral("kan ikke skrive %1: %2").arg(path, file.errorString()));
        return 1;
    }
    auto platform = makePlatform();
    if (!platform) {
        return 1;
    }
    kvip::TraceRecorder recorder(*platform->services().pointer, file);
    kvip::onTerminationSignal(qApp, [] { QCoreApplication::quit(); });
    std::fprintf(stderr, "kvip-ai: optager til %s; stop med Ctrl+C\n",
                 path.toLocal8Bit().constData());
    const int status = QCoreApplication::exec();
    recorder.flush();
    std::fprintf(stderr, "kvip-ai: %zu hændelser optaget\n", recorder.recorded());
    return status;
}

int runTrayUtility() {
    kvip::SingleInstance instance(kvip::SingleInstance::defaultDirectory());
    QString warning;
    if (instance.acquire(&warning) == kvip::SingleInstance::Role::secondary) {
        if (instance.requestShow()) {
            return 0;
        }
        printError(QStringLiteral("Kvip AI kører allerede, men svarer ikke"));
        return 1;
    }
    if (!warning.isEmpty()) {
        printError(warning);
    }
    // A signal (logout, kill, Ctrl+C) leaves the event loop like quitting does, so what is still
    // to be written reaches the settings file as the objects below go, and the lock is freed.
    kvip::onTerminationSignal(qApp, [] { QCoreApplication::quit(); });
    kvip::JsonFileDefaults* settingsFile = nullptr;
    auto platform = makePlatform(&settingsFile);
    if (!platform) {
        return 1;
    }
    kvip::JsonFileDefaults defaults(kvip::JsonFileDefaults::standardPath(),
                                    *platform->services().log);
    settingsFile = &defaults;
    kvip::AppDelegate delegate(platform->services(), defaults, QCoreApplication::arguments());
    instance.onShowRequest = [&delegate] { delegate.applicationShouldHandleReopen(); };
    delegate.applicationDidFinishLaunching();
    QString listenError;
    if (!instance.listen(&listenError) && !listenError.isEmpty()) {
        printError(listenError);
    }
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    // Before anything touches GLib: the backend adjusts the environment GLib reads once.
    kvip::initializeLinuxBackend();

    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const kvip::CommandLine line = kvip::CommandLine::parse(arguments);
    if (line.help) {
        std::fputs(kvip::CommandLine::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (line.version) {
        std::fputs(kvip::CommandLine::versionText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (line.missingTraceFile) {
        printError(QStringLiteral("--record-trace kræver et filnavn (se --help)"));
        return 2;
    }

    std::string displayError;
    if (!kvip::displayReachable(&displayError)) {
        printError(QString::fromStdString(displayError));
        return 1;
    }

    QApplication application(argc, argv);
    // A tray utility: closing the settings window leaves the program running.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("dk.kvip.KvipAI"));

    if (line.recordTrace) {
        return recordTrace(*line.recordTrace);
    }
    return runTrayUtility();
}
