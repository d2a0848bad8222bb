'use strict';
// The body of the Kvip AI shell extension, shared unchanged by every variant: it forwards what
// the shell knows (pointer, application in front, running applications) to the Kvip AI program
// over the session bus and carries out the program's requests (raise, launch, glow, panel
// button). Every decision stays in the program. The variant's entry file imports the shell's
// modules in its own module system and hands them in, so this file imports nothing.

/* exported createKvipShell */
function createKvipShell(shell) {
    const {GLib, Gio, Meta, Shell, St, Clutter, Main, PanelMenu, PopupMenu} = shell;
    const shellGlobal = shell.global;

    const BUS_NAME = 'dk.kvip.KvipAI.Shell';
    const OBJECT_PATH = '/dk/kvip/KvipAI/Shell';
    const INTERFACE = 'dk.kvip.KvipAI.Shell1';
    const VERSION = 1;
    const INSTALLED_EXECUTABLES = ['/usr/bin/kvip-ai', '/usr/local/bin/kvip-ai'];
    // The halo's opacity at rest and while breathing (0.25 s each way), as the X11 glow draws it.
    const RESTING_OPACITY = 178;
    const BREATH_LOW = 128;
    const BREATH_HIGH = 217;
    const BREATH_MS = 250;

    const decoder = new TextDecoder();

    class RequestError extends Error {
        constructor(name, message) {
            super(message);
            this.dbusName = name;
        }
    }
    const notFound = message => new RequestError(`${INTERFACE}.Error.NotFound`, message);
    const failed = message => new RequestError(`${INTERFACE}.Error.Failed`, message);
    const invalidArgs = message => new RequestError('org.freedesktop.DBus.Error.InvalidArgs', message);

    let connection = null;
    let exported = null;
    let ownerId = 0;
    let nameWatchId = 0;

    // Unique bus name → true / false once the caller's executable was checked, or the list of
    // calls waiting for that answer.
    const access = new Map();
    const subscribers = new Set();
    const samplers = new Set();

    // --- Access ---------------------------------------------------------------------------------

    // The config home by the rule the program writes the list by (the XDG one): a relative
    // $XDG_CONFIG_HOME is ignored, where GLib would take it as it stands.
    function configHome() {
        const variable = GLib.getenv('XDG_CONFIG_HOME');
        return variable && GLib.path_is_absolute(variable)
            ? variable : GLib.build_filenamev([GLib.get_home_dir(), '.config']);
    }

    // The development list: absolute paths one per line, trusted only when nobody but the
    // user can have written it.
    function listedExecutables() {
        const path = GLib.build_filenamev([configHome(), 'kvip-ai', 'gnome-allowed-executables']);
        const file = Gio.File.new_for_path(path);
        try {
            const info = file.query_info('standard::type,unix::uid,unix::mode',
                Gio.FileQueryInfoFlags.NOFOLLOW_SYMLINKS, null);
            const ownUid = new Gio.Credentials().get_unix_user();
            if (info.get_file_type() !== Gio.FileType.REGULAR ||
                info.get_attribute_uint32('unix::uid') !== ownUid ||
                (info.get_attribute_uint32('unix::mode') & 0o022) !== 0)
                return [];
            const [, contents] = file.load_contents(null);
            return decoder.decode(contents).split('\n').map(line => line.trim())
                .filter(line => line.startsWith('/'));
        } catch (e) {
            return [];
        }
    }

    function executableAllowed(pid) {
        let exe;
        try {
            exe = GLib.file_read_link(`/proc/${pid}/exe`);
        } catch (e) {
            return false;
        }
        return INSTALLED_EXECUTABLES.includes(exe) || listedExecutables().includes(exe);
    }

    function decideAccess(sender, allowed) {
        const waiting = access.get(sender);
        if (!Array.isArray(waiting))
            return;
        access.set(sender, allowed);
        if (!allowed)
            console.warn(`Kvip AI: refused the bus client ${sender}`);
        for (const call of waiting)
            call(allowed);
    }

    // Runs `call(allowed)` once the caller's executable is known; asks the bus for its process
    // only the first time.
    function withAccess(sender, call) {
        const known = access.get(sender);
        if (known === true || known === false) {
            call(known);
            return;
        }
        if (known) {
            known.push(call);
            return;
        }
        access.set(sender, [call]);
        connection.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
            'GetConnectionUnixProcessID', new GLib.Variant('(s)', [sender]),
            new GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, -1, null, (conn, result) => {
                let allowed = false;
                try {
                    const [pid] = conn.call_finish(result).deepUnpack();
                    allowed = executableAllowed(pid);
                } catch (e) {
                    allowed = false;
                }
                decideAccess(sender, allowed);
            });
    }

    function clientLeft(name) {
        const known = access.get(name);
        access.delete(name);
        if (Array.isArray(known)) {
            for (const call of known)
                call(false);
        }
        subscribers.delete(name);
        stopSamples(name);
        if (glow.owner === name)
            glow.remove();
        if (status.owner === name)
            status.remove();
    }

    function sendTo(destination, signal, signature, args) {
        connection.emit_signal(destination, OBJECT_PATH, INTERFACE, signal,
            new GLib.Variant(signature, args));
    }

    // --- Pointer --------------------------------------------------------------------------------

    // One handler serves the sample stream and the glow; it is connected only while either
    // needs it, and the batch goes out in one later per frame, so nothing runs while the
    // pointer is still.
    const pointer = {
        tracker: null,
        handlerId: 0,
        laters: null,
        laterId: 0,
        pending: [],

        update() {
            const wanted = samplers.size > 0 || glow.shown;
            if (wanted && !this.handlerId) {
                this.tracker = shell.cursorTracker();
                this.laters = shell.laters();
                this.handlerId = this.tracker.connect('position-invalidated', () => this.moved());
            } else if (!wanted && this.handlerId) {
                this.tracker.disconnect(this.handlerId);
                this.handlerId = 0;
                this.tracker = null;
                this.cancelBatch();
            }
            if (samplers.size === 0)
                this.cancelBatch();
        },

        moved() {
            const [x, y, mask] = shellGlobal.get_pointer();
            if (glow.shown)
                glow.follow(x, y);
            if (samplers.size === 0)
                return;
            this.pending.push([x, y, GLib.get_monotonic_time() / 1000, mask]);
            if (!this.laterId)
                this.laterId = this.laters.add(Meta.LaterType.BEFORE_REDRAW, () => this.flush());
        },

        flush() {
            this.laterId = 0;
            const samples = this.pending;
            this.pending = [];
            for (const name of samplers)
                sendTo(name, 'PointerSamples', '(a(dddu))', [samples]);
            return GLib.SOURCE_REMOVE;
        },

        cancelBatch() {
            if (this.laterId)
                this.laters.remove(this.laterId);
            this.laterId = 0;
            this.pending = [];
        },
    };

    function stopSamples(name) {
        samplers.delete(name);
        pointer.update();
    }

    // --- Applications ---------------------------------------------------------------------------

    // Desktop-file IDs without the suffix; windows the tracker could not tie to an entry
    // ("window:NN") are no application.
    function appId(app) {
        const id = app ? app.get_id() : '';
        if (!id || /^window:/.test(id))
            return '';
        return id.endsWith('.desktop') ? id.slice(0, -'.desktop'.length) : id;
    }

    function lookUpApp(id) {
        const base = id.endsWith('.desktop') ? id.slice(0, -'.desktop'.length) : id;
        return base ? Shell.AppSystem.get_default().lookup_app(`${base}.desktop`) : null;
    }

    const front = {
        tracker: null,
        handlerId: 0,
        last: '',

        start() {
            this.tracker = Shell.WindowTracker.get_default();
            this.last = this.current();
            this.handlerId = this.tracker.connect('notify::focus-app', () => this.changed());
        },

        stop() {
            if (this.handlerId)
                this.tracker.disconnect(this.handlerId);
            this.handlerId = 0;
            this.tracker = null;
        },

        current() {
            return appId(this.tracker.focus_app);
        },

        changed() {
            const id = this.current();
            if (id === this.last)
                return;
            this.last = id;
            for (const name of subscribers)
                sendTo(name, 'FrontAppChanged', '(s)', [id]);
        },
    };

    function runningApps() {
        return Shell.AppSystem.get_default().get_running()
            .filter(app => appId(app) !== '' && app.get_windows().length > 0)
            .map(app => [appId(app), app.get_pids()]);
    }

    function activateApp(id) {
        const app = lookUpApp(id);
        const windows = app ? app.get_windows() : [];
        if (windows.length === 0)
            return false;
        // The shell's own activation: a plain app activation on behalf of a bus client is
        // turned into a "ready" notification by focus-stealing prevention.
        Main.activateWindow(windows[0], shellGlobal.display.get_current_time_roundtrip());
        return true;
    }

    function launchApp(id) {
        const app = lookUpApp(id);
        if (!app)
            throw notFound(`No application with the ID "${id}"`);
        try {
            app.launch(0, -1, Shell.AppLaunchGpu.APP_PREF);
        } catch (e) {
            throw failed(e.message);
        }
    }

    // --- Glow -----------------------------------------------------------------------------------

    const glow = {
        owner: null,
        actor: null,
        diameter: 0,
        shown: false,
        breathing: false,

        setImage(png, diameter) {
            if (diameter === 0)
                throw invalidArgs('The diameter must be positive');
            this.dropActor();
            this.diameter = diameter;
            this.actor = new St.Icon({
                gicon: new Gio.BytesIcon({bytes: new GLib.Bytes(png)}),
                icon_size: diameter,
                reactive: false,
                can_focus: false,
                track_hover: false,
                opacity: RESTING_OPACITY,
            });
            this.actor.hide();
            Main.uiGroup.add_child(this.actor);
            if (this.shown)
                this.present();
        },

        show(breathing) {
            this.shown = true;
            this.breathing = breathing;
            pointer.update();
            this.present();
        },

        present() {
            if (!this.actor)
                return;
            const [x, y] = shellGlobal.get_pointer();
            this.follow(x, y);
            Main.uiGroup.set_child_above_sibling(this.actor, null);
            this.actor.remove_all_transitions();
            this.actor.opacity = this.breathing ? BREATH_LOW : RESTING_OPACITY;
            this.actor.show();
            if (this.breathing) {
                this.actor.ease({
                    opacity: BREATH_HIGH,
                    duration: BREATH_MS,
                    mode: Clutter.AnimationMode.EASE_IN_OUT_SINE,
                    repeatCount: -1,
                    autoReverse: true,
                });
            }
        },

        follow(x, y) {
            if (this.actor)
                this.actor.set_position(Math.round(x - this.diameter / 2), Math.round(y - this.diameter / 2));
        },

        hide() {
            this.shown = false;
            if (this.actor) {
                this.actor.remove_all_transitions();
                this.actor.hide();
            }
            pointer.update();
        },

        dropActor() {
            if (this.actor)
                this.actor.destroy();
            this.actor = null;
        },

        remove() {
            this.hide();
            this.dropActor();
            this.owner = null;
        },
    };

    // --- Status item ----------------------------------------------------------------------------

    function parseMenu(json) {
        let rows;
        try {
            rows = JSON.parse(json);
        } catch (e) {
            throw invalidArgs(`The menu is not JSON: ${e.message}`);
        }
        if (!Array.isArray(rows))
            throw invalidArgs('The menu must be a JSON array of rows');
        const text = (row, key) => {
            if (typeof row[key] !== 'string')
                throw invalidArgs(`A "${row.type}" row needs a text "${key}"`);
            return row[key];
        };
        return rows.map(row => {
            switch (row && row.type) {
            case 'switch':
                return {type: 'switch', id: text(row, 'id'), label: text(row, 'label'), checked: row.checked === true};
            case 'item':
                return {
                    type: 'item', id: text(row, 'id'), label: text(row, 'label'),
                    enabled: row.enabled !== false, accel: typeof row.accel === 'string' ? row.accel : '',
                };
            case 'header':
                return {type: 'header', label: text(row, 'label')};
            case 'separator':
                return {type: 'separator'};
            default:
                throw invalidArgs(`Unknown menu row type "${row && row.type}"`);
            }
        });
    }

    function menuItem(row, activated) {
        let item;
        switch (row.type) {
        case 'switch':
            item = new PopupMenu.PopupSwitchMenuItem(row.label, row.checked);
            break;
        case 'item':
            item = new PopupMenu.PopupMenuItem(row.label);
            if (row.accel) {
                item.add_child(new St.Label({
                    text: row.accel, x_expand: true, x_align: Clutter.ActorAlign.END,
                    y_align: Clutter.ActorAlign.CENTER,
                }));
            }
            item.setSensitive(row.enabled);
            break;
        case 'header':
            return new PopupMenu.PopupMenuItem(row.label, {reactive: false, can_focus: false});
        default:
            return new PopupMenu.PopupSeparatorMenuItem();
        }
        item.connect('activate', () => activated(row.id));
        return item;
    }

    const status = {
        owner: null,
        button: null,
        icon: null,
        iconBytes: null,

        ensureButton() {
            if (this.button)
                return;
            this.button = new PanelMenu.Button(0.0, 'Kvip AI', false);
            this.icon = new St.Icon({style_class: 'system-status-icon'});
            if (this.iconBytes)
                this.icon.gicon = new Gio.BytesIcon({bytes: this.iconBytes});
            this.button.add_child(this.icon);
            Main.panel.addToStatusArea('kvip-ai', this.button);
        },

        setIcon(png) {
            this.iconBytes = new GLib.Bytes(png);
            if (this.icon)
                this.icon.gicon = new Gio.BytesIcon({bytes: this.iconBytes});
        },

        setMenu(owner, rows) {
            this.owner = owner;
            this.ensureButton();
            this.button.menu.removeAll();
            const activated = id => {
                if (this.owner)
                    sendTo(this.owner, 'StatusMenuActivated', '(s)', [id]);
            };
            for (const row of rows)
                this.button.menu.addMenuItem(menuItem(row, activated));
        },

        remove() {
            if (this.button)
                this.button.destroy();
            this.button = null;
            this.icon = null;
            this.iconBytes = null;
            this.owner = null;
        },
    };

    // --- Bus interface --------------------------------------------------------------------------

    // Each method: (sender, args) → the reply's values (or undefined for none).
    const methods = {
        GetVersion: () => new GLib.Variant('(u)', [VERSION]),
        Subscribe: sender => void subscribers.add(sender),
        Unsubscribe: sender => void subscribers.delete(sender),
        StartPointerSamples: sender => {
            samplers.add(sender);
            pointer.update();
        },
        StopPointerSamples: sender => stopSamples(sender),
        GetFrontApp: () => new GLib.Variant('(s)', [front.current()]),
        GetRunningApps: () => new GLib.Variant('(a(sau))', [runningApps()]),
        ActivateApp: (sender, [id]) => new GLib.Variant('(b)', [activateApp(id)]),
        LaunchApp: (sender, [id]) => launchApp(id),
        SetGlowImage: (sender, [png, diameter]) => {
            glow.setImage(png, diameter);
            glow.owner = sender;
        },
        ShowGlow: (sender, [breathing]) => {
            glow.owner = sender;
            glow.show(breathing);
        },
        HideGlow: () => glow.hide(),
        SetStatusIcon: (sender, [png]) => status.setIcon(png),
        SetStatusMenu: (sender, [json]) => status.setMenu(sender, parseMenu(json)),
        RemoveStatusItem: () => status.remove(),
    };

    function answer(invocation, method, args) {
        let reply;
        try {
            reply = method(invocation.get_sender(), args);
        } catch (e) {
            if (e instanceof RequestError) {
                invocation.return_dbus_error(e.dbusName, e.message);
            } else {
                console.error(`Kvip AI: a bus request failed: ${e}`);
                invocation.return_dbus_error(`${INTERFACE}.Error.Failed`, String(e.message));
            }
            return;
        }
        invocation.return_value(reply instanceof GLib.Variant ? reply : null);
    }

    function dispatcher() {
        const object = {};
        for (const [name, method] of Object.entries(methods)) {
            object[`${name}Async`] = (args, invocation) => {
                withAccess(invocation.get_sender(), allowed => {
                    if (allowed)
                        answer(invocation, method, args);
                    else
                        invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                            'Only the Kvip AI program may use this interface');
                });
            };
        }
        return object;
    }

    function interfaceXml() {
        const [, contents] = GLib.file_get_contents(GLib.build_filenamev([shell.path, 'dk.kvip.KvipAI.Shell1.xml']));
        return decoder.decode(contents);
    }

    return {
        enable() {
            connection = Gio.DBus.session;
            nameWatchId = connection.signal_subscribe('org.freedesktop.DBus', 'org.freedesktop.DBus',
                'NameOwnerChanged', '/org/freedesktop/DBus', null, Gio.DBusSignalFlags.NONE,
                (conn, sender, path, iface, signal, params) => {
                    const [name, , newOwner] = params.deepUnpack();
                    if (newOwner === '' && name.startsWith(':'))
                        clientLeft(name);
                });
            front.start();
            exported = Gio.DBusExportedObject.wrapJSObject(interfaceXml(), dispatcher());
            exported.export(connection, OBJECT_PATH);
            ownerId = Gio.bus_own_name_on_connection(connection, BUS_NAME, Gio.BusNameOwnerFlags.NONE, null, null);
        },

        disable() {
            if (ownerId)
                Gio.bus_unown_name(ownerId);
            ownerId = 0;
            if (exported)
                exported.unexport();
            exported = null;
            if (nameWatchId)
                connection.signal_unsubscribe(nameWatchId);
            nameWatchId = 0;
            for (const name of new Set([...access.keys(), ...subscribers, ...samplers]))
                clientLeft(name);
            glow.remove();
            status.remove();
            front.stop();
            connection = null;
        },
    };
}
