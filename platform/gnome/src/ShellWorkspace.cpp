/*
 * Keeps track of the front application and asks the extension for running apps and for opening
 * one. The front app is a stored value: filled by GetFrontApp when the extension appears, updated
 * by its signal and cleared when it vanishes, so frontmostAppID needs no bus call.
 * runningApplications, by contrast, makes a blocking call each time.
 */
#include "ShellWorkspace.hpp"

#include <QDBusArgument>

namespace kvip::gnome {

std::optional<std::string> applicationIDOfShellID(const QString& id) {
    // The extension sends IDs as the program knows them, without ".desktop"; an empty one is none.
    if (id.isEmpty())
        return std::nullopt;
    return id.toStdString();
}

ShellWorkspace::ShellWorkspace(ShellConnection& shell, SystemLog& log)
    : GioWorkspace(log), shell_(shell) {
    QObject::connect(&shell_, &ShellConnection::frontAppChanged, &context_,
                     [this](const QString& id) { setFront(applicationIDOfShellID(id)); });
    QObject::connect(&shell_, &ShellConnection::appeared, &context_, [this] {
        // The signal tells of changes only, so the app already in front must be asked for.
        shell_.callLater(
            QStringLiteral("GetFrontApp"), {}, &context_, [this](const QDBusMessage& reply) {
                // An error or a reply of another shape leaves front_ as it was; the signature "s"
                // ensures that there is an argument to read.
                if (reply.type() == QDBusMessage::ReplyMessage &&
                    reply.signature() == QLatin1String("s"))
                    setFront(applicationIDOfShellID(reply.arguments().at(0).toString()));
            });
    });
    QObject::connect(&shell_, &ShellConnection::vanished, &context_,
                     [this] { setFront(std::nullopt); });
}

void ShellWorkspace::setFront(std::optional<std::string> appID) {
    // The answer to GetFrontApp may repeat what a signal has already told; a change is reported
    // once.
    if (appID == front_)
        return;
    // Stored before the report, so that whoever asks for the front app during it gets the new one.
    front_ = std::move(appID);
    reportFrontApplicationChange();
}

std::optional<std::string> ShellWorkspace::frontmostAppID(const std::vector<std::string>&) {
    return front_;
}

// An app without an entry is still listed, with its id in place of the details a record would
// give.
RunningApplication ShellWorkspace::recordOf(const std::string& id) {
    if (const auto entry = entries_.entry(id))
        return record(*entry);
    return RunningApplication{id, std::nullopt, id};
}

std::vector<RunningApplication> ShellWorkspace::runningApplications() {
    const QDBusMessage reply = shell_.callNow(QStringLiteral("GetRunningApps"));
    std::vector<RunningApplication> applications;
    // An absent extension, an error and an unexpected signature all give an empty list, which the
    // caller cannot tell from no apps running.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(sau)"))
        return applications;
    const QDBusArgument argument = reply.arguments().at(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString id;
        QList<uint> pids;
        argument.beginStructure();
        // The pids are not used but must be read to get past them in the structure.
        argument >> id >> pids;
        argument.endStructure();
        if (const auto appID = applicationIDOfShellID(id))
            applications.push_back(recordOf(*appID));
    }
    argument.endArray();
    return applications;
}

// False means that the app has no entry and completion is not called. True means only that the
// request was made: the outcome reaches completion later, unless this workspace is destroyed
// first. The record is made now and kept with the callback.
bool ShellWorkspace::open(const std::string& appID, OpenCompletion completion) {
    const auto entry = entryOf(appID);
    if (!entry)
        return false;
    // The extension raises the app's best window, else launches it (an extension of the version
    // before does it in two calls, which the connection makes).
    shell_.openApp(QString::fromStdString(entry->id), &context_,
                   [application = record(*entry),
                    completion = std::move(completion)](bool opened, const ShellError& error) {
                       if (opened)
                           completion(application, std::nullopt);
                       else
                           completion(std::nullopt, PlatformError{error.name.toStdString(), 0,
                                                                  error.message.toStdString()});
                   });
    return true;
}

} // namespace kvip::gnome
