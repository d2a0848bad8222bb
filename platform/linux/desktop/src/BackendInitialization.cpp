/*
 * Prepares the environment variables that GLib and D-Bus read, and works out which desktop the
 * process runs in. The preparation only fills gaps: a data folder already listed and a bus address
 * already set are kept. The desktop choice is a function of facts passed in, so the same rules
 * serve both the full detection and the plain Wayland check. The session bus is asked only when
 * the variables do not settle the matter, and each detection reads the environment afresh.
 */
#include "GLibPointers.hpp"
#include "kvip/linux/SessionEnvironment.hpp"
#include "kvip/platform/UserDirectories.hpp"

#include <cstdlib>
#include <gio/gio.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kvip {

namespace {

bool isDirectory(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The data dirs with each existing sandbox export folder (whose applications/ holds the
// exported entries) put in front, unless listed already.
void addSandboxExports() {
    std::string dirs = environment("XDG_DATA_DIRS");
    // Setting the variable replaces the built-in default, so the default must be written out or
    // the system's own applications would vanish from the list.
    if (dirs.empty())
        dirs = "/usr/local/share:/usr/share";
    const std::vector<std::string> exports{
        UserDirectories::current().dataHome + "/flatpak/exports/share",
        "/var/lib/flatpak/exports/share", "/var/lib/snapd/desktop"};
    std::string added;
    for (const std::string& folder : exports) {
        // Colons at both ends let a search match whole entries only: "/var/lib/snapd/desktop" is
        // found in "/usr/share:/var/lib/snapd/desktop", but not in
        // "/usr/share:/var/lib/snapd/desktop2".
        const std::string listed = ":" + dirs + ":";
        if (isDirectory(folder + "/applications") &&
            listed.find(":" + folder + ":") == std::string::npos &&
            listed.find(":" + folder + "/:") == std::string::npos)
            added += folder + ":";
    }
    // Each added folder already ends in a colon. With only the Snap folder present and the
    // variable unset, the result is "/var/lib/snapd/desktop:/usr/local/share:/usr/share".
    if (!added.empty())
        setenv("XDG_DATA_DIRS", (added + dirs).c_str(), 1);
}

void preventBusAutoLaunch() {
    if (!environment("DBUS_SESSION_BUS_ADDRESS").empty())
        return;
    const std::string runtime = UserDirectories::current().runtime;
    struct stat info{};
    const std::string socket = runtime + "/bus";
    // The type is checked as well as the existence, so an ordinary file of that name does not
    // count as a bus.
    if (!runtime.empty() && stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    else
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// Whether XDG_CURRENT_DESKTOP's colon-separated list names `desktop` (names are exact there).
bool listsDesktop(const std::string& currentDesktop, const std::string& desktop) {
    // Compares whole names: "ubuntu:GNOME" lists GNOME, "GNOME-Classic" alone does not, and an
    // empty list names nothing.
    std::istringstream names(currentDesktop);
    std::string name;
    while (std::getline(names, name, ':'))
        if (name == desktop)
            return true;
    return false;
}

// Asked of the bus daemon itself, which answers at once; no reply (no bus) counts as no owner.
bool ownedOnSessionBus(const std::string& busName) {
    GError* raw = nullptr;
    glib::Object<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    glib::Error error(raw);
    if (!bus)
        return false;
    // The expected reply type is given, so a reply of another shape comes back as null, like an
    // error or a wait beyond 2000 ms, and the unpacking below can rely on a boolean.
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", busName.c_str()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!reply)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

} // namespace

void initializeLinuxBackend() {
    addSandboxExports();
    preventBusAutoLaunch();
}

DesktopSession desktopSessionOf(const SessionFacts& facts) {
    // A session type that is set decides alone: "x11" with WAYLAND_DISPLAY set is still X11. Only
    // an empty type lets the display variable count.
    const bool wayland =
        facts.sessionType.empty() ? !facts.waylandDisplay.empty() : facts.sessionType == "wayland";
    if (!wayland)
        return DesktopSession::x11;
    if (listsDesktop(facts.currentDesktop, "KDE"))
        return DesktopSession::kwin;
    if (listsDesktop(facts.currentDesktop, "GNOME"))
        return DesktopSession::gnome;
    // An empty function is skipped, so facts without a bus lookup are valid and end as
    // otherWayland.
    if (facts.ownedOnBus && facts.ownedOnBus("org.kde.KWin"))
        return DesktopSession::kwin;
    if (facts.ownedOnBus && facts.ownedOnBus("org.gnome.Shell"))
        return DesktopSession::gnome;
    return DesktopSession::otherWayland;
}

DesktopSession desktopSession() {
    return desktopSessionOf({environment("XDG_SESSION_TYPE"), environment("WAYLAND_DISPLAY"),
                             environment("XDG_CURRENT_DESKTOP"), &ownedOnSessionBus});
}

// Leaves out the desktop list and the bus lookup: any result but x11 means Wayland, so this never
// waits for the bus.
bool waylandSession() {
    return desktopSessionOf(
               {environment("XDG_SESSION_TYPE"), environment("WAYLAND_DISPLAY"), {}, {}}) !=
           DesktopSession::x11;
}

bool x11Session() {
    return desktopSession() == DesktopSession::x11;
}

bool gnomeSession() {
    return desktopSession() == DesktopSession::gnome;
}

bool kwinSession() {
    return desktopSession() == DesktopSession::kwin;
}

} // namespace kvip
