/*
 * Asks the workspace to open an application, logs a failure and passes the outcome to the optional
 * completion. An ID the workspace does not know is reported the same way, with an error made here.
 */
#include "pipeline/ApplicationOpener.hpp"

namespace kvip::ApplicationOpener {

void open(Workspace& workspace, SystemLog& log, const std::string& appID,
          OpenCompletion completion) {
    // The callback keeps a pointer to `log`, which must therefore live until it has run.
    // `completion` is copied because the unknown-application path below needs it too.
    const bool known =
        workspace.open(appID, [log = &log, appID, completion](std::optional<RunningApplication> app,
                                                              std::optional<PlatformError> error) {
            if (error) {
                log->log("Kvip AI: kunne ikke åbne " + appID + ": " + error->localizedDescription);
            }
            if (completion) {
                completion(std::move(app), std::move(error));
            }
        });
    if (known) {
        return;
    }
    PlatformError error{"KvipAI", 1, "Appen er ikke installeret: " + appID};
    log.log("Kvip AI: " + error.localizedDescription);
    if (completion) {
        completion(std::nullopt, error);
    }
}

} // namespace kvip::ApplicationOpener
