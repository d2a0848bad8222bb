#include "pipeline/ApplicationOpener.hpp"

#include <QCoreApplication>

namespace kvip::ApplicationOpener {

namespace {

// Where the application would be opened from: a running copy's own location wins over the one
// the workspace would choose, so the running copy is brought to the front.
std::optional<std::string> locationOf(Workspace& workspace, const std::string& appID) {
    for (const auto& copy : workspace.runningApplications(appID)) {
        if (!copy.isTerminated) {
            if (copy.location) {
                return copy.location;
            }
            break;
        }
    }
    return workspace.urlForApplication(appID);
}

} // namespace

void open(Workspace& workspace, SystemLog& log, const std::string& appID, Completion completion) {
    auto location = locationOf(workspace, appID);
    if (!location) {
        PlatformError error{"KvipAI", 1, "Appen er ikke installeret: " + appID};
        log.log("Kvip AI: " + error.localizedDescription);
        if (completion) {
            completion(std::nullopt, error);
        }
        return;
    }

    OpenConfiguration configuration;
    configuration.activates = true;
    configuration.hides = false;
    configuration.createsNewApplicationInstance = false;
    configuration.addsToRecentItems = false;

    workspace.openApplication(
        *location, configuration,
        [log = &log, appID, completion = std::move(completion)](
            std::optional<RunningApplication> app, std::optional<PlatformError> error) {
            // The platform may answer on any thread; the log and the caller's completion are
            // main-thread services, so everything moves there first.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [log, appID, completion, app = std::move(app), error = std::move(error)] {
                    if (error) {
                        log->log("Kvip AI: kunne ikke åbne " + appID + ": " +
                                 error->localizedDescription);
                    }
                    if (completion) {
                        completion(app, error);
                    }
                },
                Qt::QueuedConnection);
        });
}

} // namespace kvip::ApplicationOpener
