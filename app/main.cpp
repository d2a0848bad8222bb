// kvip-ai: the tray utility, or with --record-trace a recorder of live pointer events.

#include "kvip/backends/Backends.hpp"
#include "kvip/gnome/ExtensionInstaller.hpp"
#include "kvip/linux/DisplayCheck.hpp"
#include "kvip/linux/SessionBusWatch.hpp"
#include "kvip/linux/SessionEnvironment.hpp"
#include "kvip/linux/TerminationSignals.hpp"
#include "kvip/platform/JsonFileDefaults.hpp"
#include "settings/SettingsController.hpp"
#include "shell/AppDelegate.hpp"
#include "shell/CommandLine.hpp"
#include "shell/DesktopShortfallNotice.hpp"
#include "shell/SingleInstance.hpp"
#include "shell/TraceRecorder.hpp"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

void printError(const QString& message) {
    std::fprintf(stderr, "kvip-ai: %s\n", message.toLocal8Bit().constData());
}

// The platform of the session's backend; none, once the reason is printed, when it cannot be made.
std::unique_ptr<kvip::Platform> makePlatform() {
    std::string error;
    std::unique_ptr<kvip::Platform> platform = kvip::sessionBackend().makePlatform(&error);
    if (!platform) {
        printError(QString::fromStdString(error));
    }
    return platform;
}

// What the desktop withholds from this copy, in words; none when it withholds nothing.
std::optional<kvip::DesktopShortfallTexts> shortfallOf(const kvip::Platform& platform) {
    return kvip::desktopShortfallTexts(platform.desktopShortfall(),
                                       QCoreApplication::applicationFilePath());
}

// The desktop's connection is gone, and the toolkit's with it: leave at once without running
// anything that might still reach for it, once `defaults`, when given, has its last change.
[[noreturn]] void leaveWithoutDisplay(kvip::JsonFileDefaults* defaults) {
    printError(QStringLiteral("forbindelsen til skærmen (X-serveren) blev afbrudt"));
    if (defaults) {
        defaults->sync();
    }
    std::fflush(stderr);
    std::_Exit(1);
}

// GIO's shared connection would end the program with a SIGTERM of its own: say why, and fail.
void quitWhenSessionBusLost() {
    kvip::onSessionBusLost(qApp, [] {
        printError(QStringLiteral("forbindelsen til sessionsbussen (D-Bus) blev afbrudt"));
        QCoreApplication::exit(1);
    });
}

// Records until SIGINT, SIGTERM or SIGHUP, then writes the rest and ends normally.
int recordTrace(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        printError(QStringLiteral("kan ikke skrive %1: %2").arg(path, file.errorString()));
        return 1;
    }
    const auto platform = makePlatform();
    if (!platform) {
        return 1;
    }
    platform->onDisplayLost = [] { leaveWithoutDisplay(nullptr); };
    if (const auto shortfall = shortfallOf(*platform)) {
        printError(shortfall->logLine);
    }
    if (platform->desktopShortfall() == kvip::DesktopShortfall::desktopUnsupported) {
        // No pointer events come on such a desktop: an empty trace until Ctrl+C would hide it.
        printError(QStringLiteral("intet optaget: dette skrivebord understøttes ikke endnu"));
        return 1;
    }
    kvip::TraceRecorder recorder(*platform->services().pointer, file);
    recorder.onRefused = [] { QCoreApplication::exit(1); };
    kvip::onTerminationSignal(qApp, [] { QCoreApplication::quit(); });
    quitWhenSessionBusLost();
    std::fprintf(stderr, "kvip-ai: optager til %s; stop med Ctrl+C\n",
                 path.toLocal8Bit().constData());
    const int status = QCoreApplication::exec();
    const bool written = recorder.flush();
    if (recorder.refused()) {
        printError(QStringLiteral("intet optaget: GNOME Shell-udvidelsen afviste programmet"));
        return 1;
    }
    if (!written) {
        printError(QStringLiteral("kan ikke skrive %1: %2").arg(path, file.errorString()));
        return 1;
    }
    std::fprintf(stderr, "kvip-ai: %zu hændelser optaget\n", recorder.recorded());
    return status;
}

int runTrayUtility() {
    QString warning;
    const auto directory = kvip::SingleInstance::privateDirectory(
        kvip::SingleInstance::sessionRuntimeDirectory(), &warning);
    if (!directory) {
        printError(warning);
        return 1;
    }
    kvip::SingleInstance instance(*directory);
    if (instance.acquire(&warning) == kvip::SingleInstance::Role::secondary) {
        QString reason;
        if (instance.requestShow(5000, &reason)) {
            return 0;
        }
        // Said only while a live copy holds the lock; one that ended meanwhile hands it over.
        if (instance.acquire(&warning) == kvip::SingleInstance::Role::secondary) {
            printError(QStringLiteral("Kvip AI kører allerede, men svarer ikke") +
                       (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
            return 1;
        }
    }
    if (!warning.isEmpty()) {
        printError(warning);
    }
    // A signal (logout, kill, Ctrl+C) leaves the event loop like quitting does, so what is still
    // to be written reaches the settings file as the objects below go, and the lock is freed.
    kvip::onTerminationSignal(qApp, [] { QCoreApplication::quit(); });
    quitWhenSessionBusLost();
    const auto platform = makePlatform();
    if (!platform) {
        return 1;
    }
    const kvip::Services services = platform->services();
    kvip::JsonFileDefaults defaults(kvip::JsonFileDefaults::standardPath(), *services.log);
    platform->onDisplayLost = [&defaults] { leaveWithoutDisplay(&defaults); };
    kvip::AppDelegate delegate(services, defaults, QCoreApplication::arguments());
    instance.onShowRequest = [&delegate] { delegate.applicationShouldHandleReopen(); };
    delegate.applicationDidFinishLaunching();
    if (const auto shortfall = shortfallOf(*platform)) {
        // No pretending: what the desktop withholds keeps shakes from working, so say so.
        services.log->log(shortfall->logLine.toStdString());
        delegate.showSettings();
        kvip::showDesktopShortfallNotice(delegate.settings()->window(), *shortfall);
    }
    QString listenError;
    if (!instance.listen(&listenError) && !listenError.isEmpty()) {
        printError(listenError);
    }
    const int status = QCoreApplication::exec();
    if (!defaults.sync()) {
        printError(QStringLiteral("afslutter uden at have gemt alle indstillinger i %1")
                       .arg(defaults.filePath()));
        return 1;
    }
    return status;
}

int installExtension() {
    const kvip::gnome::InstallResult result = kvip::gnome::installGnomeExtension();
    if (!result.ok) {
        printError(result.message);
        return 1;
    }
    std::printf("%s\n", result.message.toLocal8Bit().constData());
    return 0;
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
    if (line.installGnomeExtension) {
        return installExtension();
    }

    if (kvip::waylandSession() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The windows are Wayland clients where Qt's Wayland platform is installed, else
        // Xwayland's.
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    }
    std::shared_ptr<void> display;
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::string displayError;
        display = kvip::holdDisplay(&displayError);
        if (!display) {
            printError(QString::fromStdString(displayError));
            return 1;
        }
    }

    QApplication application(argc, argv);
    display.reset(); // the toolkit has its own connection now
    // A tray utility: closing the settings window leaves the program running.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("dk.kvip.KvipAI"));

    if (line.recordTrace) {
        return recordTrace(*line.recordTrace);
    }
    return runTrayUtility();
}
