/*
 * Opens its own connection to the session bus, turns it into a monitor for one match rule, and
 * counts what arrives. The constructor does the whole setup, and a failure on the way leaves
 * connection_ null. From then on GDBus's worker thread hands messages to onMessage, which asks
 * samplesOf_ about the incoming ones and adds to two atomic counters that other threads can read
 * and clear.
 */
#include "BusMonitor.hpp"

#include <cstdio>
#include <gio/gio.h>

namespace kvip::bench {

BusMonitor::BusMonitor(const char* rule, SampleCount samplesOf) : samplesOf_(samplesOf) {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // A private connection, not the shared one g_bus_get would return: once BecomeMonitor
    // succeeds, it can no longer send ordinary calls.
    if (address)
        connection_ = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
    g_free(address);
    if (connection_) {
        const char* rules[] = {rule, nullptr};
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.Monitoring", "BecomeMonitor", g_variant_new("(^asu)", rules, 0u),
            nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        if (reply) {
            g_variant_unref(reply);
            // Only now: the filter takes every message, the call's reply included.
            g_dbus_connection_add_filter(connection_, &BusMonitor::onMessage, this, nullptr);
        } else {
            g_object_unref(connection_);
            connection_ = nullptr;
        }
    }
    if (error) {
        std::fprintf(stderr, "bus monitor: none: %s\n", error->message);
        g_error_free(error);
    }
}

BusMonitor::~BusMonitor() {
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
}

void BusMonitor::clear() {
    messages_ = 0;
    samples_ = 0;
}

GDBusMessage* BusMonitor::onMessage(GDBusConnection*, GDBusMessage* message, int incoming,
                                    void* self) {
    auto* monitor = static_cast<BusMonitor*>(self);
    if (incoming) {
        const long samples = monitor->samplesOf_(message);
        // Zero still counts as a message: a result of 0 adds 1 to messages_ and nothing to
        // samples_, while -1 changes neither.
        if (samples >= 0) {
            monitor->messages_ += 1;
            monitor->samples_ += samples;
        }
    }
    // A monitor only watches: nothing it receives is handled further.
    g_object_unref(message);
    return nullptr;
}

} // namespace kvip::bench
