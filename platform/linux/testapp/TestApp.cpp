// kvip-test-app [--instance I] [--class C] [--title T] [--gtk-id ID] [--kde-desktop-file ID]
//               [--window-type NAME] [--skip-taskbar] [--no-pid] [--pid-file FILE]
//               [--map-after MS] [--remap-after MS]
// Shows one window until it is closed or the process is killed: after MS milliseconds with
// --map-after, and withdrawn and shown again MS milliseconds after it first showed with
// --remap-after (its PID file then gets a second line).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// An empty gtkID, kdeDesktopFile, windowType or pidFile means that the property or file is left
// out. A negative remapAfterMs means the window is not withdrawn, while 0 withdraws it as soon as
// it has shown.
struct Options {
    std::string instance = "kvip-test-app";
    std::string windowClass = "KvipTestApp";
    std::string title = "Kvip test app";
    std::string gtkID;
    std::string kdeDesktopFile;
    std::string windowType;
    std::string pidFile;
    bool skipTaskbar = false;
    bool setPID = true;
    int mapAfterMs = 0;
    int remapAfterMs = -1;
};

// Stops at the first unknown option or missing value; options read before it have already been
// stored.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&](std::string& target) {
            // Moves i past the value, so the loop does not read it as an option. Whatever follows
            // is taken, even text that starts with dashes.
            if (i + 1 >= argc)
                return false;
            target = argv[++i];
            return true;
        };
        bool ok = true;
        if (argument == "--instance")
            ok = value(options.instance);
        else if (argument == "--class")
            ok = value(options.windowClass);
        else if (argument == "--title")
            ok = value(options.title);
        else if (argument == "--gtk-id")
            ok = value(options.gtkID);
        else if (argument == "--kde-desktop-file")
            ok = value(options.kdeDesktopFile);
        else if (argument == "--window-type")
            ok = value(options.windowType);
        else if (argument == "--pid-file")
            ok = value(options.pidFile);
        else if (argument == "--map-after" || argument == "--remap-after") {
            // A missing value leaves the text empty, which converts to 0, but ok is then false and
            // the parse still fails below.
            std::string text;
            ok = value(text);
            (argument == "--map-after" ? options.mapAfterMs : options.remapAfterMs) =
                std::atoi(text.c_str());
        } else if (argument == "--skip-taskbar")
            options.skipTaskbar = true;
        else if (argument == "--no-pid")
            options.setPID = false;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "kvip-test-app: bad argument %s\n", argument.c_str());
            return false;
        }
    }
    return true;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 0 lets the server create an atom that does not exist yet. Each call waits for its reply,
    // which also sends the requests buffered before it.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

void setText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
    // The length comes from the string, not from a null byte, so the nulls inside WM_CLASS are
    // sent too.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8, text.size(),
                        text.data());
}

void setAtoms(xcb_connection_t* c, xcb_window_t window, const char* property,
              std::vector<xcb_atom_t> values) {
    // With format 32 the length counts items, not bytes.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, property), XCB_ATOM_ATOM, 32,
                        values.size(), values.data());
}

void appendPID(const std::string& file) {
    // Opened for appending and not truncated, so a second line, or one from another run, follows
    // those already there.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(file.c_str());
        return;
    }
    const std::string line = std::to_string(getpid()) + "\n";
    // A failed write is only reported; the window stays up.
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::perror(file.c_str());
    close(fd);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "kvip-test-app: no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // The values have to follow the order of their mask bits, back pixel before event mask.
    // Structure events bring the MapNotify that the loop below acts on.
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 240, 160, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    // WM_CLASS is two strings, instance then class, each closed by a null byte: the defaults make
    // 14 + 12 = 26 bytes.
    std::string wmClass = options.instance;
    wmClass.push_back('\0');
    wmClass += options.windowClass;
    wmClass.push_back('\0');
    setText(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
    setText(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, options.title);
    setText(c, window, atom(c, "_NET_WM_NAME"), utf8, options.title);
    if (!options.gtkID.empty())
        setText(c, window, atom(c, "_GTK_APPLICATION_ID"), utf8, options.gtkID);
    if (!options.kdeDesktopFile.empty())
        setText(c, window, atom(c, "_KDE_NET_WM_DESKTOP_FILE"), utf8, options.kdeDesktopFile);
    // A launcher passes this ID in the environment, and the property lets the desktop match the
    // window to that launch.
    if (const char* startupID = std::getenv("DESKTOP_STARTUP_ID"))
        setText(c, window, atom(c, "_NET_STARTUP_ID"), utf8, startupID);
    if (options.setPID) {
        const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    // DIALOG, for example, becomes _NET_WM_WINDOW_TYPE_DIALOG.
    if (!options.windowType.empty())
        setAtoms(c, window, "_NET_WM_WINDOW_TYPE",
                 {atom(c, ("_NET_WM_WINDOW_TYPE_" + options.windowType).c_str())});
    // A client may set this property itself only before the window is mapped; later changes are
    // asked of the window manager by message.
    if (options.skipTaskbar)
        setAtoms(c, window, "_NET_WM_STATE", {atom(c, "_NET_WM_STATE_SKIP_TASKBAR")});
    // Listing WM_DELETE_WINDOW makes the window manager send a message on close instead of cutting
    // the connection; the loop below ends on that message.
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    setAtoms(c, window, "WM_PROTOCOLS", {deleteWindow});

    // The properties come before the map request, so a window manager finds them complete when the
    // window appears. With the default 0 there is no wait.
    usleep(static_cast<useconds_t>(options.mapAfterMs) * 1000);
    xcb_map_window(c, window);
    xcb_flush(c);
    // The PID file gets a line when the window first shows, and one more when it shows again.
    int shown = 0;
    // Blocks until an event comes; null means that the connection broke, which ends the program
    // too.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // Drops the bit that marks sent events. The close message is one of them: 161 & 0x7f is
        // 33, a client message.
        const auto type = event->response_type & 0x7f;
        // True for the first map and, with --remap-after only, for the second. Later maps, such as
        // a return from the minimized state, add no line.
        const bool announce =
            type == XCB_MAP_NOTIFY && (shown == 0 || (shown == 1 && options.remapAfterMs >= 0));
        if (announce && !options.pidFile.empty())
            appendPID(options.pidFile);
        // shown rises only on an announced map, so the withdrawal runs once: the first map makes
        // it 1, the second makes it 2 and skips this block.
        if (announce && ++shown == 1 && options.remapAfterMs >= 0) {
            // No events are read during this wait; they stay queued until the loop goes on.
            usleep(static_cast<useconds_t>(options.remapAfterMs) * 1000);
            xcb_unmap_window(c, window);
            // ICCCM: a client withdraws its window by a synthetic UnmapNotify to the root.
            xcb_unmap_notify_event_t withdraw{};
            withdraw.response_type = XCB_UNMAP_NOTIFY;
            withdraw.event = screen->root;
            withdraw.window = window;
            // The window manager holds these masks on the root window, so the event reaches it.
            xcb_send_event(c, 0, screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&withdraw));
            xcb_flush(c);
            // Leaves the window manager time to handle the withdrawal before the window asks to be
            // shown again.
            usleep(200 * 1000);
            xcb_map_window(c, window);
            xcb_flush(c);
        }
        // The message type only says WM_PROTOCOLS; the first data word names the protocol. This is
        // worked out before the event is freed.
        const bool closed =
            type == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<xcb_client_message_event_t*>(event)->type == protocols &&
            reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow;
        std::free(event);
        if (closed)
            break;
    }
    xcb_disconnect(c);
    return 0;
}
