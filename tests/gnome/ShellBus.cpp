/*
 * Runs blocking method calls over a private GDBus connection and collects the extension's signals
 * in vectors on the side. Each call passes its raw result through replyOf, so its value or error
 * is owned by a Reply and freed with it. Signals take another path: GDBus queues them for the main
 * context, and onSignal stores them only when drain or waitUntil iterates that context. A caller
 * therefore has to run one of these two before it reads the collected signals. After close the
 * object can make no more calls.
 */
#include "ShellBus.hpp"

#include <gio/gio.h>
#include <stdexcept>
#include <thread>

namespace kvip::gnome::testing {

namespace {

constexpr const char* busName = "dk.kvip.KvipAI.Shell";
constexpr const char* objectPath = "/dk/kvip/KvipAI/Shell";
constexpr const char* interfaceName = "dk.kvip.KvipAI.Shell1";

// Takes ownership of both arguments; a finished GDBus call sets exactly one of them. An error that
// did not come from a remote peer has no D-Bus name, so `error` stays empty and only `message`
// tells what happened.
Reply replyOf(GVariant* value, GError* error) {
    Reply reply;
    reply.value = value;
    if (error) {
        gchar* remote = g_dbus_error_get_remote_error(error);
        reply.error = remote ? remote : "";
        g_free(remote);
        // Has to come after the name is read, since GLib keeps it as a prefix of the message:
        // "GDBus.Error:some.Name: text" becomes "text".
        g_dbus_error_strip_remote_error(error);
        reply.message = error->message;
        g_error_free(error);
    }
    return reply;
}

} // namespace

Reply::Reply(Reply&& other) noexcept
    : value(other.value), error(std::move(other.error)), message(std::move(other.message)) {
    // Leaves the moved-from destructor nothing to release, so the value is unreferenced once.
    other.value = nullptr;
}

Reply::~Reply() {
    if (value)
        g_variant_unref(value);
}

ShellBus::ShellBus() {
    GError* error = nullptr;
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address)
        throw std::runtime_error("no session bus");
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("no session bus: " + message);
    }
    g_dbus_connection_set_exit_on_close(connection_, FALSE);
    // No member name is given, so one subscription covers the interface's signals and onSignal
    // sorts them by name. It holds a bare `this`, which close gives up before the object goes
    // away.
    subscription_ = g_dbus_connection_signal_subscribe(
        connection_, busName, interfaceName, nullptr, objectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &ShellBus::onSignal, this, nullptr);
}

ShellBus::~ShellBus() {
    close();
}

// May run twice: the destructor calls it again after an explicit close, and the null connection
// makes that a no-op.
void ShellBus::close() {
    if (!connection_)
        return;
    g_dbus_connection_signal_unsubscribe(connection_, subscription_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    connection_ = nullptr;
}

void ShellBus::onSignal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                        GVariant* parameters, void* self) {
    auto* bus = static_cast<ShellBus*>(self);
    if (g_strcmp0(signal, "PointerSamples") == 0) {
        GVariantIter* samples = nullptr;
        // The iterator is allocated here and must be freed below. One signal makes one batch, even
        // when its array is empty, so batches count signals.
        g_variant_get(parameters, "(a(dddu))", &samples);
        std::vector<PointerSample> batch;
        PointerSample sample;
        while (g_variant_iter_next(samples, "(dddu)", &sample.x, &sample.y, &sample.time,
                                   &sample.mask))
            batch.push_back(sample);
        g_variant_iter_free(samples);
        bus->batches_.push_back(std::move(batch));
    } else if (g_strcmp0(signal, "FrontAppChanged") == 0) {
        const char* id = nullptr;
        // `&s` borrows the string from the parameters; emplace_back makes the copy that outlives
        // the callback.
        g_variant_get(parameters, "(&s)", &id);
        bus->frontApps_.emplace_back(id);
    } else if (g_strcmp0(signal, "StatusMenuActivated") == 0) {
        const char* id = nullptr;
        g_variant_get(parameters, "(&s)", &id);
        bus->menuActivations_.emplace_back(id);
    }
}

// A floating `args` is consumed by the call. Without auto-start, an absent extension gives an
// error instead of making the bus launch a service.
Reply ShellBus::call(const char* method, GVariant* args) {
    GError* error = nullptr;
    GVariant* value = g_dbus_connection_call_sync(
        connection_, busName, objectPath, interfaceName, method, args, nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 30000, nullptr, &error);
    return replyOf(value, error);
}

std::optional<std::string> ShellBus::eval(const std::string& script) {
    GError* error = nullptr;
    GVariant* value = g_dbus_connection_call_sync(
        connection_, "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
        g_variant_new("(s)", script.c_str()), G_VARIANT_TYPE("(bs)"), G_DBUS_CALL_FLAGS_NONE, 30000,
        nullptr, &error);
    Reply reply = replyOf(value, error);
    if (!reply.ok())
        return std::nullopt;
    // Two failures end as nullopt: the D-Bus call itself, and a script for which the shell answers
    // false. The borrowed result is copied into the string before `reply` frees it.
    gboolean success = FALSE;
    const char* result = nullptr;
    g_variant_get(reply.value, "(b&s)", &success, &result);
    return success ? std::optional<std::string>(result) : std::nullopt;
}

bool ShellBus::screenshot(const std::string& path) {
    GError* error = nullptr;
    GVariant* value = g_dbus_connection_call_sync(
        connection_, "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
        "org.gnome.Shell.Screenshot", "Screenshot",
        g_variant_new("(bbs)", FALSE, FALSE, path.c_str()), G_VARIANT_TYPE("(bs)"),
        G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, &error);
    Reply reply = replyOf(value, error);
    if (!reply.ok())
        return false;
    gboolean success = FALSE;
    g_variant_get(reply.value, "(b&s)", &success, nullptr);
    return success;
}

// A failed call also reads as false, like a name without an owner.
bool ShellBus::nameHasOwner(const char* name) {
    GError* error = nullptr;
    GVariant* value = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        30000, nullptr, &error);
    Reply reply = replyOf(value, error);
    gboolean has = FALSE;
    if (reply.ok())
        g_variant_get(reply.value, "(b)", &has);
    return has;
}

// Drains first, so that signals already queued are dropped too and do not turn up after the clear.
void ShellBus::clearSignals() {
    drain();
    batches_.clear();
    frontApps_.clear();
    menuActivations_.clear();
}

void ShellBus::drain() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// The condition is tested before the deadline, so one that already holds succeeds even with a zero
// limit. The limit can be overrun by about one 20 ms wake-up plus the time the condition takes.
bool ShellBus::waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    drain();
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Wakes the loop now and then for conditions that do not come by signal.
        GSource* wake = g_timeout_source_new(20);
        g_source_set_callback(
            wake, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(wake, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        // A signal may have ended the wait before the timer fired; without this the unused timer
        // would stay attached to the context.
        g_source_destroy(wake);
        g_source_unref(wake);
        drain();
    }
    return true;
}

} // namespace kvip::gnome::testing
