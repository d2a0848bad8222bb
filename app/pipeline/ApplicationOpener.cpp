#include "pipeline/ApplicationOpener.hpp"

#include <QCoreApplication>

namespace kvip::ApplicationOpener {

namespace {

// Where the application would be opened from: a running copy's own location wins over the one
// the workspace would choose, so the running copy is brought to the front.
std::optional<std::string> locationOf(Workspace& workspace, const std::string& bundleID) {
    for (const auto& copy : workspace.runningApplications(bundleID)) {
        if (!copy.isTerminated) {
            if (copy.bundleURL) {
                return copy.bundleURL;
            }
            break;
        }
    }
    return workspace.urlForApplication(bundleID);
}

} // namespace

void open(Workspace& workspace, SystemLog& log, const std::string& bundleID,
          Completion completion) {
    auto location = locationOf(workspace, bundleID);
    if (!location) {
        PlatformError error{"KvipAI", 1, "Appen er ikke installeret: " + bundleID};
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
        [log = &log, bundleID, completion = std::move(completion)](
            std::optional<RunningApplication> app, std::optional<PlatformError> error) {
            // The platform may answer on any thread; the log and the caller's completion are
            // main-thread services, so everything moves there first.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [log, bundleID, completion, app = std::move(app), error = std::move(error)] {
                    if (error) {
                        log->log("Kvip AI: kunne ikke åbne " + bundleID + ": " +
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
