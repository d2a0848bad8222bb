// The bus interface: owns the name, exports the object, checks every call (access) before the
// section that serves it sees it, and follows clients leaving the bus, so that what a client
// asked for goes with it.

/* exported createBus */
function createBus({GLib, Gio, connection, shared, interfaceXml, errors, emit, sections}) {
    const {access, pointer, apps, glow, panel} = sections;
    const subscribers = new Set();
    let exported = null;
    let ownerId = 0;
    let nameWatchId = 0;

    // Each method: (sender, args) → the reply's values, or undefined for none. Those marked
    // `fresh` open a stream of signals and have the caller's process checked again.
    const methods = {
        GetVersion: () => new GLib.Variant('(u)', [shared.interfaceVersion]),
        Subscribe: {fresh: true, serve: sender => void subscribers.add(sender)},
        Unsubscribe: sender => void subscribers.delete(sender),
        StartPointerSamples: {fresh: true, serve: sender => pointer.startSamples(sender)},
        StopPointerSamples: sender => pointer.stopSamples(sender),
        GetFrontApp: () => new GLib.Variant('(s)', [apps.front()]),
        GetRunningApps: () => new GLib.Variant('(a(sau))', [apps.running()]),
        ActivateApp: (sender, [id]) => new GLib.Variant('(b)', [apps.activate(id)]),
        LaunchApp: (sender, [id]) => apps.launch(id),
        Open: (sender, [id]) => apps.open(id),
        SetGlowImage: (sender, [png, diameter]) => glow.setImage(sender, png, diameter),
        ShowGlow: (sender, [breathing]) => glow.show(sender, breathing),
        HideGlow: () => glow.hide(),
        SetStatusIcon: (sender, [png]) => panel.setIcon(png),
        SetStatusMenu: (sender, [json]) => panel.setMenu(sender, json),
        RemoveStatusItem: () => panel.close(),
    };

    function answer(invocation, serve, args) {
        let reply;
        try {
            reply = serve(invocation.get_sender(), args);
        } catch (e) {
            if (e instanceof errors.RequestError) {
                invocation.return_dbus_error(e.dbusName, e.message);
            } else {
                console.error(`Kvip AI: a bus request failed: ${e}`);
                invocation.return_dbus_error(
                    `${shared.interfaceName}.Error.Failed`,
                    String(e.message),
                );
            }
            return;
        }
        invocation.return_value(reply instanceof GLib.Variant ? reply : null);
    }

    function dispatcher() {
        const object = {};
        for (const [name, method] of Object.entries(methods)) {
            const {fresh = false, serve = method} = typeof method === 'function' ? {} : method;
            object[`${name}Async`] = (args, invocation) => {
                access.check(invocation.get_sender(), fresh, allowed => {
                    if (allowed) answer(invocation, serve, args);
                    else
                        invocation.return_dbus_error(
                            'org.freedesktop.DBus.Error.AccessDenied',
                            'Only the Kvip AI program may use this interface',
                        );
                });
            };
        }
        return object;
    }

    return {
        // Drops what the client asked for: its signals, samples, glow and panel button.
        drop(name) {
            subscribers.delete(name);
            pointer.stopSamples(name);
            glow.release(name);
            panel.release(name);
        },

        open() {
            nameWatchId = connection.signal_subscribe(
                'org.freedesktop.DBus',
                'org.freedesktop.DBus',
                'NameOwnerChanged',
                '/org/freedesktop/DBus',
                null,
                Gio.DBusSignalFlags.NONE,
                (conn, sender, path, iface, signal, params) => {
                    const [name, , newOwner] = params.deepUnpack();
                    if (newOwner === '' && name.startsWith(':')) {
                        access.forget(name);
                        this.drop(name);
                    }
                },
            );
            apps.watchFront(id => {
                const parameters = new GLib.Variant('(s)', [id]);
                for (const name of subscribers) emit(name, 'FrontAppChanged', parameters);
            });
            exported = Gio.DBusExportedObject.wrapJSObject(interfaceXml, dispatcher());
            exported.export(connection, shared.objectPath);
            ownerId = Gio.bus_own_name_on_connection(
                connection,
                shared.busName,
                Gio.BusNameOwnerFlags.NONE,
                null,
                null,
            );
        },

        close() {
            if (ownerId) Gio.bus_unown_name(ownerId);
            ownerId = 0;
            if (exported) exported.unexport();
            exported = null;
            if (nameWatchId) connection.signal_unsubscribe(nameWatchId);
            nameWatchId = 0;
            subscribers.clear();
            for (const section of [access, pointer, glow, panel, apps]) section.close();
        },
    };
}
