#include "kvip/linux/SessionBusWatch.hpp"

#include "GLibPointers.hpp"

#include <QMetaObject>
#include <QObject>
#include <gio/gio.h>

namespace kvip {

namespace {

struct Watch {
    QObject* context;
    std::function<void()> handler;
};

void closed(GDBusConnection*, gboolean, GError*, gpointer data) {
    // Emitted in the main context of the thread that first made the shared connection, which
    // may be a worker of GIO's: the handler runs on the context's own thread.
    const auto* watch = static_cast<const Watch*>(data);
    QMetaObject::invokeMethod(watch->context, watch->handler, Qt::QueuedConnection);
}

} // namespace

void onSessionBusLost(QObject* context, std::function<void()> handler) {
    GError* failure = nullptr;
    // The process keeps this reference: the shared connection lives as long as it does.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    const glib::Error error(failure);
    if (!bus)
        return;
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    const gulong id = g_signal_connect_data(
        bus, "closed", G_CALLBACK(closed), new Watch{context, std::move(handler)},
        [](gpointer data, GClosure*) { delete static_cast<Watch*>(data); }, GConnectFlags(0));
    QObject::connect(context, &QObject::destroyed,
                     [bus, id] { g_signal_handler_disconnect(bus, id); });
}

} // namespace kvip
