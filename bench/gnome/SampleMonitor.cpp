/*
 * Counts the PointerSamples signals on the session bus, and the samples they carry, by watching
 * the bus as a monitor. The constructor connects and installs a message filter, which adds to the
 * two counters until the destructor closes the connection; clear starts a new count.
 */
#include "SampleMonitor.hpp"

#include <cstdio>
#include <cstring>
#include <gio/gio.h>

namespace kvip::bench {

SampleMonitor::SampleMonitor() {
    GError* error = nullptr;
    // A private connection is needed: after BecomeMonitor it can no longer send messages, which
    // would break the shared session connection for other users.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address)
        connection_ = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
    g_free(address);
    if (connection_) {
        const char* rules[] = {
            "type='signal',interface='dk.kvip.KvipAI.Shell1',member='PointerSamples'", nullptr};
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.Monitoring", "BecomeMonitor", g_variant_new("(^asu)", rules, 0u),
            nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        if (reply) {
            g_variant_unref(reply);
            // Only now: the filter takes every message, the call's reply included.
            g_dbus_connection_add_filter(connection_, &SampleMonitor::onMessage, this, nullptr);
        } else {
            // Without monitor rights the connection is of no use; null also tells the destructor
            // that there is nothing to close.
            g_object_unref(connection_);
            connection_ = nullptr;
        }
    }
    if (error) {
        std::fprintf(stderr, "kvip-gnome-shell-bench: no bus monitor: %s\n", error->message);
        g_error_free(error);
    }
}

SampleMonitor::~SampleMonitor() {
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
}

void SampleMonitor::clear() {
    signals_ = 0;
    samples_ = 0;
}

GDBusMessage* SampleMonitor::onMessage(GDBusConnection*, GDBusMessage* message, int incoming,
                                       void* self) {
    auto* monitor = static_cast<SampleMonitor*>(self);
    GVariant* body = g_dbus_message_get_body(message);
    // The body's type is checked before it is opened, as reading child 0 needs a tuple of that
    // shape.
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_SIGNAL &&
        std::strcmp(g_dbus_message_get_member(message), "PointerSamples") == 0 && body &&
        g_variant_is_of_type(body, G_VARIANT_TYPE("(a(dddu))"))) {
        GVariant* samples = g_variant_get_child_value(body, 0);
        monitor->signals_ += 1;
        // A signal carrying 8 samples adds 1 to signals_ and 8 here.
        monitor->samples_ += long(g_variant_n_children(samples));
        g_variant_unref(samples);
    }
    // A monitor only watches: nothing it receives is handled further.
    g_object_unref(message);
    // The filter owns the message it is given, so it releases it and returns null to stop GDBus
    // from dispatching it.
    return nullptr;
}

} // namespace kvip::bench
