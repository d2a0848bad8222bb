'use strict';
// Stand-ins for the shell's modules, so that the extension's body runs under plain gjs: a bus
// connection that records what is sent and lets a test play clients, a cursor tracker and
// laters the test drives frame by frame, and just enough of St, Main and the panel menu to see
// what the body builds. GLib and Gio are the real ones with the bus and the kernel's process
// table replaced. One set lives for the whole run; reset() starts a case afresh. `shellVersion`
// picks where the cursor tracker and the laters are found: GNOME 43 has them on the display and
// in Meta, 44 and later on the backend and the compositor.
/* exported makeStandIns */

function makeStandIns(GLib, Gio, shellVersion) {
    const state = {};

    class Signals {
        constructor() {
            this._handlers = new Map();
            this._nextId = 1;
        }

        connect(name, callback) {
            const id = this._nextId++;
            this._handlers.set(id, {name, callback});
            return id;
        }

        disconnect(id) {
            if (!this._handlers.delete(id))
                throw new Error(`disconnect of an unknown handler ${id}`);
        }

        emit(name, ...args) {
            for (const {name: n, callback} of [...this._handlers.values()]) {
                if (n === name) callback(this, ...args);
            }
        }

        handlerCount(name) {
            return [...this._handlers.values()].filter(h => h.name === name).length;
        }
    }

    class Actor extends Signals {
        constructor(props = {}) {
            super();
            Object.assign(
                this,
                {
                    visible: true,
                    opacity: 255,
                    x: 0,
                    y: 0,
                    translation_x: 0,
                    translation_y: 0,
                    children: [],
                    transitions: [],
                },
                props,
            );
            this.destroyed = false;
            state.actors.push(this);
        }

        show() {
            this.visible = true;
        }

        hide() {
            this.visible = false;
        }

        set_position(x, y) {
            this.x = x;
            this.y = y;
        }

        set_translation(x, y, z) {
            this.translation_x = x;
            this.translation_y = y;
            this.translation_z = z;
        }

        add_child(child) {
            this.children.push(child);
            child.parent = this;
        }

        remove_child(child) {
            this.children = this.children.filter(c => c !== child);
            child.parent = null;
        }

        set_child_above_sibling(child) {
            this.remove_child(child);
            this.add_child(child);
        }

        ease(params) {
            this.transitions.push(params);
        }

        remove_all_transitions() {
            this.transitions = [];
        }

        destroy() {
            this.destroyed = true;
            if (this.parent) this.parent.remove_child(this);
        }
    }

    // --- The bus -------------------------------------------------------------------------------

    class Invocation {
        constructor(sender) {
            this.sender = sender;
            this.reply = null; // {value} or {error, message}
        }

        get_sender() {
            return this.sender;
        }

        return_value(value) {
            this._answer({value: value ? value.deepUnpack() : []});
        }

        return_dbus_error(error, message) {
            this._answer({error, message});
        }

        _answer(reply) {
            if (this.reply) throw new Error('answered twice');
            this.reply = reply;
        }
    }

    class Connection {
        constructor() {
            this.signals = [];
            this.subscriptions = new Map();
            this.nextId = 1;
            this.pids = new Map(); // unique name → pid
            this.heldCalls = null; // when an array, bus calls wait here until release()
        }

        emit_signal(destination, path, iface, name, params) {
            if (!destination) throw new Error(`${name} broadcast`);
            this.signals.push({destination, path, iface, name, args: params.deepUnpack()});
        }

        signal_subscribe(sender, iface, member, path, arg0, flags, callback) {
            const id = this.nextId++;
            this.subscriptions.set(id, {member, callback});
            return id;
        }

        signal_unsubscribe(id) {
            if (!this.subscriptions.delete(id))
                throw new Error('unsubscribe of an unknown subscription');
        }

        call(
            busName,
            path,
            iface,
            method,
            params,
            replyType,
            flags,
            timeout,
            cancellable,
            callback,
        ) {
            const [name] = params.deepUnpack();
            const answer = () => callback(this, {method, name});
            state.busCalls.push({method, name});
            if (this.heldCalls) this.heldCalls.push(answer);
            else answer();
        }

        call_finish(result) {
            if (result.method !== 'GetConnectionUnixProcessID' || !this.pids.has(result.name)) {
                throw new Gio.DBusError({
                    code: Gio.DBusError.NAME_HAS_NO_OWNER,
                    message: `no name ${result.name}`,
                });
            }
            return new GLib.Variant('(u)', [this.pids.get(result.name)]);
        }

        release() {
            const held = this.heldCalls;
            this.heldCalls = null;
            for (const answer of held) answer();
        }

        // A client leaves the bus, as the bus daemon announces it.
        leave(name) {
            for (const {member, callback} of [...this.subscriptions.values()]) {
                if (member === 'NameOwnerChanged') {
                    callback(
                        this,
                        'org.freedesktop.DBus',
                        '/org/freedesktop/DBus',
                        'org.freedesktop.DBus',
                        'NameOwnerChanged',
                        new GLib.Variant('(sss)', [name, name, '']),
                    );
                }
            }
        }
    }

    // A client on the bus: `exe` is what /proc/<pid>/exe names for it.
    function client(name, exe) {
        const pid = 1000 + state.connection.pids.size;
        state.connection.pids.set(name, pid);
        state.exes.set(`/proc/${pid}/exe`, exe);
        return {
            name,
            call(method, signature = null, args = []) {
                if (!state.exported) throw new Error('the interface is not exported');
                const handler = state.exported.object[`${method}Async`];
                if (!handler) throw new Error(`no method ${method}`);
                const invocation = new Invocation(name);
                const params = signature
                    ? new GLib.Variant(signature, args)
                    : new GLib.Variant('()', []);
                handler(params.deepUnpack(), invocation);
                return invocation;
            },
            signals(signal) {
                return state.connection.signals.filter(
                    s => s.destination === name && s.name === signal,
                );
            },
        };
    }

    const FakeGio = Object.create(Gio);
    FakeGio.DBus = {
        get session() {
            return state.connection;
        },
    };
    FakeGio.DBusExportedObject = {
        wrapJSObject(xml, object) {
            const info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0];
            return {
                export(connection, path) {
                    state.exported = {info, object, connection, path};
                },
                unexport() {
                    state.exported = null;
                },
            };
        },
    };
    FakeGio.bus_own_name_on_connection = (connection, name) => {
        state.ownedNames.add(name);
        state.nameIds.set(state.nameIds.size + 1, name);
        return state.nameIds.size;
    };
    FakeGio.bus_unown_name = id => {
        state.ownedNames.delete(state.nameIds.get(id));
    };

    const FakeGLib = Object.create(GLib);
    FakeGLib.file_read_link = path => {
        if (!state.exes.has(path))
            throw new GLib.FileError({
                code: GLib.FileError.NOENT,
                message: `${path}: no such file`,
            });
        return state.exes.get(path);
    };
    FakeGLib.getenv = name =>
        name === 'XDG_CONFIG_HOME' ? state.configHomeVariable : GLib.getenv(name);
    FakeGLib.get_home_dir = () => state.homeDir;
    // Sources that would wake the shell while the pointer is still; the body must use none.
    for (const name of [
        'timeout_add',
        'timeout_add_seconds',
        'idle_add',
        'timeout_source_new',
        'idle_source_new',
    ])
        FakeGLib[name] = (...args) => void state.timerSources.push({name, args});

    // --- Meta, Shell, St, Clutter, the shell's UI modules ---------------------------------------

    const laters = {
        add(when, callback) {
            if (when !== Meta.LaterType.BEFORE_REDRAW) throw new Error(`later of type ${when}`);
            const id = state.nextLaterId++;
            state.laters.set(id, callback);
            return id;
        },
        remove(id) {
            state.laters.delete(id);
        },
    };

    const Meta = {
        LaterType: {
            RESIZE: 0,
            CALC_SHOWING: 1,
            CHECK_FULLSCREEN: 2,
            SYNC_STACK: 3,
            BEFORE_REDRAW: 4,
            IDLE: 5,
        },
        later_add: (when, callback) => laters.add(when, callback),
        later_remove: id => laters.remove(id),
        CursorTracker: {
            get_for_display: display => {
                if (display !== shellGlobal.display)
                    throw new Error('cursor tracker of another display');
                return state.cursorTracker;
            },
        },
    };

    const AppState = {STOPPED: 0, STARTING: 1, RUNNING: 2};

    class App {
        constructor(id, {windows = [], pids = [], launchError = null, starting = false} = {}) {
            Object.assign(this, {id, windows, pids, launchError, starting, launches: []});
        }

        // As the shell's: running while it has a window, starting between a launch and its first
        // window.
        get state() {
            if (this.windows.length > 0) return AppState.RUNNING;
            return this.starting ? AppState.STARTING : AppState.STOPPED;
        }

        get_id() {
            return this.id;
        }

        get_windows() {
            return this.windows;
        }

        get_pids() {
            return this.pids;
        }

        launch(timestamp, workspace, gpu) {
            if (this.launchError)
                throw new GLib.Error(Gio.IOErrorEnum, Gio.IOErrorEnum.FAILED, this.launchError);
            this.launches.push({timestamp, workspace, gpu});
        }

        activate() {
            throw new Error('Shell.App.activate() would only notify for a running app');
        }

        // The shell raises every window of the app and focuses `window`, or the most recent one.
        activate_window(window, time) {
            if (this.state !== AppState.RUNNING)
                throw new Error(`activate_window on ${this.id}, which does not run`);
            state.activations.push({window: window || this.windows[0], time});
        }
    }

    const Shell = {
        AppState,
        AppLaunchGpu: {APP_PREF: 0, DISCRETE: 1, DEFAULT: 2},
        WindowTracker: {get_default: () => state.windowTracker},
        AppSystem: {
            get_default: () => ({
                lookup_app: id => state.apps.find(app => app.id === id) || null,
                get_running: () => state.apps.filter(app => app.windows.length > 0),
            }),
        },
    };

    class Icon extends Actor {}
    class Label extends Actor {}
    const St = {Icon, Label, Widget: Actor};

    const Clutter = {
        AnimationMode: {LINEAR: 1, EASE_IN_OUT_SINE: 16},
        ActorAlign: {FILL: 0, START: 1, CENTER: 2, END: 3},
    };

    class MenuItem extends Actor {
        constructor(label, params = {}) {
            super({label, sensitive: true, reactive: params.reactive !== false});
        }

        // As the shell's menu items: an insensitive row takes no input either.
        setSensitive(sensitive) {
            this.sensitive = sensitive;
            this.reactive = sensitive;
        }

        activate() {
            if (!this.reactive || !this.sensitive)
                throw new Error(`"${this.label}" cannot be chosen`);
            this.emit('activate', null);
        }
    }

    class SwitchMenuItem extends MenuItem {
        constructor(label, active, params) {
            super(label, params);
            this.state = active;
        }

        activate() {
            this.state = !this.state;
            this.emit('toggled', this.state);
            super.activate();
        }
    }

    class SeparatorMenuItem extends MenuItem {
        constructor() {
            super('', {reactive: false});
            this.separator = true;
        }
    }

    class PanelButton extends Actor {
        constructor(alignment, name, dontCreateMenu) {
            super({name});
            if (dontCreateMenu) throw new Error('the button needs its menu');
            this.menu = {
                items: [],
                removeAll: () => {
                    this.menu.items.forEach(item => item.destroy());
                    this.menu.items = [];
                },
                addMenuItem: item => this.menu.items.push(item),
            };
        }
    }

    const PanelMenu = {Button: PanelButton};
    const PopupMenu = {
        PopupMenuItem: MenuItem,
        PopupSwitchMenuItem: SwitchMenuItem,
        PopupSeparatorMenuItem: SeparatorMenuItem,
    };

    const Main = {
        get uiGroup() {
            return state.uiGroup;
        },
        panel: {
            addToStatusArea(role, button) {
                state.statusArea.set(role, button);
                return button;
            },
        },
    };

    const shellGlobal = {
        display: {get_current_time_roundtrip: () => 4242},
        get_pointer: () => [...state.pointer],
    };
    if (shellVersion >= 44) {
        delete Meta.later_add;
        delete Meta.later_remove;
        delete Meta.CursorTracker.get_for_display;
        shellGlobal.backend = {get_cursor_tracker: () => state.cursorTracker};
        shellGlobal.compositor = {get_laters: () => laters};
    }

    function reset(configDir) {
        Object.assign(state, {
            configDir,
            configHomeVariable: configDir,
            homeDir: '/nonexistent',
            connection: new Connection(),
            exported: null,
            ownedNames: new Set(),
            nameIds: new Map(),
            exes: new Map(),
            busCalls: [],
            timerSources: [],
            laters: new Map(),
            nextLaterId: 1,
            cursorTracker: new Signals(),
            windowTracker: Object.assign(new Signals(), {focus_app: null}),
            apps: [],
            actors: [],
            activations: [],
            statusArea: new Map(),
            pointer: [0, 0, 0],
        });
        // One stage group for the whole run, as the ES stand-in modules bind it once.
        state.uiGroup = state.uiGroup || new Actor({name: 'uiGroup'});
        state.uiGroup.children = [];
    }

    return {
        state,
        modules: {
            GLib: FakeGLib,
            Gio: FakeGio,
            Meta,
            Shell,
            St,
            Clutter,
            Main,
            PanelMenu,
            PopupMenu,
        },
        global: shellGlobal,
        reset,
        client,
        App,
        movePointer(x, y, mask = 0) {
            state.pointer = [x, y, mask];
            state.cursorTracker.emit('position-invalidated');
        },
        // Runs what the shell runs before it draws the next frame.
        frame() {
            const due = [...state.laters.entries()];
            state.laters.clear();
            // A later that asks to run again would run every frame, pointer still or not.
            for (const [id, callback] of due) {
                if (callback() === true) state.laters.set(id, callback);
            }
        },
        focus(app) {
            state.windowTracker.focus_app = app;
            state.windowTracker.emit('notify::focus-app', null);
        },
    };
}
