/*
 * Starts a desktop entry asynchronously and carries the caller's callbacks through GIO's C
 * interface in one heap-allocated record. launchEntry creates the record and gives it to both the
 * signal handler and the finish callback; launchFinished takes it back, disconnects the handler
 * and reports the outcome.
 */
#include "GioLaunch.hpp"

#include <memory>

namespace kvip {

namespace {

// What one launch needs until GIO reports back.
struct Launch {
    RunningApplication application;
    OpenCompletion completion;
    std::function<void(int pid)> spawned;
    glib::Shared<GAppLaunchContext> context;
    gulong launchedHandler = 0;
};

void launched(GAppLaunchContext*, GAppInfo*, GVariant* platformData, gpointer data) {
    auto* launch = static_cast<Launch*>(data);
    // The "i" format writes exactly 32 bits. A missing key or one of another type makes the lookup
    // fail, and nothing is reported.
    gint32 pid = 0;
    if (g_variant_lookup(platformData, "pid", "i", &pid) && pid > 0 && launch->spawned)
        launch->spawned(pid);
}

void launchFinished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
    // The handler's data is this record, freed on return, while the context may have other owners
    // and outlive it.
    g_signal_handler_disconnect(launch->context.get(), launch->launchedHandler);
    GError* raw = nullptr;
    const bool ok = g_app_info_launch_uris_finish(G_APP_INFO(source), result, &raw);
    glib::Error error(raw);
    if (ok)
        launch->completion(launch->application, std::nullopt);
    else
        launch->completion(std::nullopt, PlatformError{g_quark_to_string(error->domain),
                                                       error->code, error->message});
}

} // namespace

void launchEntry(const DesktopEntry& entry, RunningApplication application,
                 glib::Shared<GAppLaunchContext> context, std::function<void(int pid)> spawned,
                 OpenCompletion completion) {
    // Owned by nobody until launchFinished wraps it in a unique_ptr.
    auto* state = new Launch{std::move(application), std::move(completion), std::move(spawned),
                             std::move(context)};
    // Connected before the launch starts, so the signal finds its handler.
    state->launchedHandler =
        g_signal_connect(state->context.get(), "launched", G_CALLBACK(launched), state);
    g_app_info_launch_uris_async(G_APP_INFO(entry.info.get()), nullptr, state->context.get(),
                                 nullptr, launchFinished, state);
}

} // namespace kvip
