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
                     [this](const QString& id) { setFront(applicationIDOfShellID(id)); });
    QObject::connect(&shell_, &ShellConnection::appeared, &context_, [this] {
        shell_.callLater(
            QStringLiteral("GetFrontApp"), {}, &context_, [this](const QDBusMessage& reply) {
                if (reply.type() == QDBusMessage::ReplyMessage &&
                    reply.signature() == QLatin1String("s"))
                    setFront(applicationIDOfShellID(reply.arguments().at(0).toString()));
            });
    });
    QObject::connect(&shell_, &ShellConnection::vanished, &context_,
                     [this] { setFront(std::nullopt); });
}

void ShellWorkspace::setFront(std::optional<std::string> appID) {
    if (appID == front_)
        return;
    front_ = std::move(appID);
    reportFrontApplicationChange();
}

std::optional<std::string> ShellWorkspace::frontmostAppID(const std::vector<std::string>&) {
    return front_;
}

RunningApplication ShellWorkspace::recordOf(const std::string& id) {
    if (const auto entry = entries_.entry(id))
        return record(*entry);
    return RunningApplication{id, std::nullopt, id};
}

std::vector<RunningApplication> ShellWorkspace::runningApplications() {
    const QDBusMessage reply = shell_.callNow(QStringLiteral("GetRunningApps"));
    std::vector<RunningApplication> applications;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(sau)"))
        return applications;
    const QDBusArgument argument = reply.arguments().at(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString id;
        QList<uint> pids;
        argument.beginStructure();
        argument >> id >> pids;
        argument.endStructure();
        if (const auto appID = applicationIDOfShellID(id))
            applications.push_back(recordOf(*appID));
    }
    argument.endArray();
    return applications;
}

bool ShellWorkspace::open(const std::string& appID, OpenCompletion completion) {
    const auto entry = entryOf(appID);
    if (!entry)
        return false;
    activateElseLaunch(entry->id, record(*entry), std::move(completion));
    return true;
}

void ShellWorkspace::activateElseLaunch(const std::string& id, RunningApplication application,
                                        OpenCompletion completion) {
    shell_.callLater(QStringLiteral("ActivateApp"), {QString::fromStdString(id)}, &context_,
                     [this, id, application = std::move(application),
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
