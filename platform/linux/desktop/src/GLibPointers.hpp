#pragma once

// Owning pointers for GLib values, so every early return releases what it took.

#include <gio/gio.h>
#include <memory>
#include <string>

namespace kvip::glib {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct Free {
    void operator()(gpointer memory) const { g_free(memory); }
};
struct StrvFree {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_unref(file); }
};

template <typename T> using Object = std::unique_ptr<T, ObjectUnref>;
using String = std::unique_ptr<gchar, Free>;
using Strv = std::unique_ptr<gchar*, StrvFree>;
using Error = std::unique_ptr<GError, ErrorFree>;
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// A GObject that shares ownership (copies take a reference).
template <typename T> class Shared {
public:
    Shared() = default;
    // Adopts a reference the caller owns.
    static Shared adopt(T* object) {
        Shared shared;
        shared.object_ = object;
        return shared;
    }
    Shared(const Shared& other) : object_(other.object_) {
        if (object_)
            g_object_ref(object_);
    }
    Shared& operator=(Shared other) {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Shared() {
        if (object_)
            g_object_unref(object_);
    }
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// The text of a GLib string, empty for none.
inline std::string text(const char* value) {
    return value ? std::string(value) : std::string();
}

} // namespace kvip::glib
