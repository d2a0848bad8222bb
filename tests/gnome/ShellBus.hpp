#pragma once

// A client of the Kvip AI extension's bus interface and of the shell's test-only calls, on a
// connection of its own (its own unique name), for tests on a real GNOME Shell. It keeps every
// signal the extension sends it.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace kvip::gnome::testing {

struct PointerSample {
    double x = 0, y = 0, time = 0;
    unsigned mask = 0;
};

// The answer of a call: the reply's values, or the D-Bus error's name and message.
struct Reply {
    GVariant* value = nullptr; // owned; nullptr on error
    std::string error;
    std::string message;
    Reply() = default;
    Reply(Reply&& other) noexcept;
    Reply& operator=(Reply&&) = delete;
    ~Reply();
    bool ok() const { return value != nullptr; }
};

class ShellBus {
public:
    ShellBus();
    ~ShellBus();
    ShellBus(const ShellBus&) = delete;
    ShellBus& operator=(const ShellBus&) = delete;

    // A method of dk.kvip.KvipAI.Shell1 (args: a tuple, consumed, or nullptr).
    Reply call(const char* method, GVariant* args = nullptr);
    // org.gnome.Shell.Eval (the fixture's unsafe mode): the result as JSON text, or nullopt.
    // The script runs in the scope of the shell's D-Bus module, where Main is the shell's main
    // module on every version (imports.ui is gone from module shells, GNOME 45 and later).
    std::optional<std::string> eval(const std::string& script);
    // Saves a screenshot of the whole screen (without the pointer) to `path`.
    bool screenshot(const std::string& path);
    bool nameHasOwner(const char* name);

    std::vector<std::vector<PointerSample>> sampleBatches() const { return batches_; }
    std::vector<std::string> frontAppChanges() const { return frontApps_; }
    std::vector<std::string> menuActivations() const { return menuActivations_; }
    void clearSignals();

    // Runs the bus until `condition` holds or `limit` passes; returns the condition's value.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::seconds limit = std::chrono::seconds(60));
    // Lets what has arrived be handled.
    void drain();

    // Leaves the bus, as a program does when it quits.
    void close();

private:
    GDBusConnection* connection_ = nullptr;
    unsigned subscription_ = 0;
    std::vector<std::vector<PointerSample>> batches_;
    std::vector<std::string> frontApps_;
    std::vector<std::string> menuActivations_;
    static void onSignal(GDBusConnection*, const char*, const char*, const char*, const char*,
                         GVariant*, void*);
};

} // namespace kvip::gnome::testing
