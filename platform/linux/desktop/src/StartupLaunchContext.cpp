/*
 * Defines a GObject subclass of GAppLaunchContext whose startup-ID method builds a fresh ID for
 * each launch. The factory creates the object and hands it a heap copy of the time function; the
 * ID method calls that function, and finalize deletes it.
 */
#include "StartupLaunchContext.hpp"

#include <atomic>
#include <string>
#include <unistd.h>

namespace kvip {

namespace {

struct KvipLaunchContext {
    // The parent instance must stay the first member: GObject's casts treat both structs as
    // starting at the same address.
    GAppLaunchContext parent;
    std::function<std::uint32_t()>* inputTime;
};

struct KvipLaunchContextClass {
    GAppLaunchContextClass parent;
};

G_DEFINE_TYPE(KvipLaunchContext, kvip_launch_context, G_TYPE_APP_LAUNCH_CONTEXT)

char* startupNotifyID(GAppLaunchContext* context, GAppInfo*, GList*) {
    static std::atomic<unsigned> sequence{0};
    auto* self = reinterpret_cast<KvipLaunchContext*>(context);
    // The process ID and a counter keep IDs apart: process 4321's first launch at time 98765 gives
    // "kvip-ai-4321-1_TIME98765", or "kvip-ai-4321-1" when the time is 0.
    std::string id = "kvip-ai-" + std::to_string(getpid()) + "-" + std::to_string(++sequence);
    // A time of 0 would tell the window manager not to focus the window: leave it out then.
    if (const std::uint32_t time = (*self->inputTime)(); time != 0)
        id += "_TIME" + std::to_string(time);
    return g_strdup(id.c_str());
}

void finalize(GObject* object) {
    delete reinterpret_cast<KvipLaunchContext*>(object)->inputTime;
    // The parent's finalize comes last because it goes on to free the instance.
    G_OBJECT_CLASS(kvip_launch_context_parent_class)->finalize(object);
}

void kvip_launch_context_class_init(KvipLaunchContextClass* type) {
    G_OBJECT_CLASS(type)->finalize = finalize;
    G_APP_LAUNCH_CONTEXT_CLASS(type)->get_startup_notify_id = startupNotifyID;
}

void kvip_launch_context_init(KvipLaunchContext* self) {
    self->inputTime = nullptr;
}

} // namespace

GAppLaunchContext* newStartupLaunchContext(std::function<std::uint32_t()> inputTime) {
    auto* context =
        static_cast<KvipLaunchContext*>(g_object_new(kvip_launch_context_get_type(), nullptr));
    // Set after construction because instance init leaves it null, and the ID method dereferences
    // it unchecked.
    context->inputTime = new std::function<std::uint32_t()>(std::move(inputTime));
    return G_APP_LAUNCH_CONTEXT(context);
}

} // namespace kvip
