#include "ShellWorkspace.hpp"

#include <QDBusArgument>

namespace kvip::gnome {

std::optional<std::string> applicationIDOfShellID(const QString& id) {
    if (id.isEmpty() || id.startsWith(QLatin1String("window:")))
        return std::nullopt;
    const QLatin1String suffix(".desktop");
    return (id.endsWith(suffix) ? id.chopped(suffix.size()) : id).toStdString();
}

ShellWorkspace::ShellWorkspace(ShellConnection& shell, SystemLog& log)
    : GioWorkspace(log), shell_(shell) {
    QObject::connect(&shell_, &ShellConnection::frontAppChanged, &context_,
                     [this](const QString& id) { front_ = applicationIDOfShellID(id); });
    QObject::connect(&shell_, &ShellConnection::appeared, &context_, [this] {
        shell_.callLater(
            QStringLiteral("GetFrontApp"), {}, &context_, [this](const QDBusMessage& reply) {
                if (reply.type() == QDBusMessage::ReplyMessage &&
                    reply.signature() == QLatin1String("s"))
                    front_ = applicationIDOfShellID(reply.arguments().at(0).toString());
            });
    });
    QObject::connect(&shell_, &ShellConnection::vanished, &context_,
                     [this] { front_ = std::nullopt; });
}

std::optional<std::string> ShellWorkspace::frontmostAppID(const std::vector<std::string>&) {
    return front_;
}

std::vector<ShellWorkspace::RunningApp> ShellWorkspace::runningApps() {
    const QDBusMessage reply = shell_.callNow(QStringLiteral("GetRunningApps"));
    std::vector<RunningApp> apps;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(sau)"))
        return apps;
    const QDBusArgument argument = reply.arguments().at(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString id;
        QList<uint> pids;
        argument.beginStructure();
        argument >> id >> pids;
        argument.endStructure();
        if (const auto appID = applicationIDOfShellID(id))
            apps.push_back(RunningApp{*appID, {pids.begin(), pids.end()}});
    }
    argument.endArray();
    return apps;
}

RunningApplication ShellWorkspace::recordOf(const std::string& id) {
    if (const auto entry = entries_.entry(id))
        return record(*entry);
    return RunningApplication{id, std::nullopt, ActivationPolicy::regular, id, false};
}

std::vector<RunningApplication> ShellWorkspace::runningApplications() {
    std::vector<RunningApplication> applications;
    for (const RunningApp& app : runningApps())
        applications.push_back(recordOf(app.id));
    return applications;
}

std::vector<RunningApplication> ShellWorkspace::runningApplications(const std::string& appID) {
    std::vector<RunningApplication> copies;
    for (const RunningApp& app : runningApps())
        if (app.id == appID)
            // One record per process, as on X11; an application the shell tracks without a
            // process still runs.
            copies.resize(copies.size() + std::max<std::size_t>(app.pids.size(), 1),
                          recordOf(app.id));
    return copies;
}

void ShellWorkspace::openApplication(const std::string& location,
                                     const OpenConfiguration& configuration,
                                     OpenCompletion completion) {
    const auto entry = entryToOpen(location, completion);
    if (!entry)
        return;
    if (entry->id.empty()) {
        // The shell starts applications by their desktop-file ID only.
        onMainThreadLater([completion = std::move(completion), location] {
            completion(std::nullopt,
                       PlatformError{"dk.kvip.KvipAI.Shell1.Error.NotFound", 0,
                                     location + ": ligger ikke i en mappe, hvor GNOME finder "
                                                "programmer"});
        });
        return;
    }
    RunningApplication application = record(*entry);
    if (configuration.createsNewApplicationInstance || !configuration.activates) {
        launch(entry->id, std::move(application), std::move(completion));
        return;
    }
    shell_.callLater(QStringLiteral("ActivateApp"), {QString::fromStdString(entry->id)}, &context_,
                     [this, id = entry->id, application = std::move(application),
                      completion = std::move(completion)](const QDBusMessage& reply) mutable {
                         if (reply.type() == QDBusMessage::ReplyMessage &&
                             reply.signature() == "b" && reply.arguments().at(0).toBool()) {
                             completion(application, std::nullopt);
                             return;
                         }
                         // Not running (or no window to raise): start it.
                         launch(id, std::move(application), std::move(completion));
                     });
}

void ShellWorkspace::launch(const std::string& id, RunningApplication application,
                            OpenCompletion completion) {
    shell_.callLater(QStringLiteral("LaunchApp"), {QString::fromStdString(id)}, &context_,
                     [application = std::move(application),
                      completion = std::move(completion)](const QDBusMessage& reply) {
                         if (reply.type() == QDBusMessage::ErrorMessage)
                             completion(std::nullopt,
                                        PlatformError{reply.errorName().toStdString(), 0,
                                                      reply.errorMessage().toStdString()});
                         else
                             completion(application, std::nullopt);
                     });
}

} // namespace kvip::gnome
