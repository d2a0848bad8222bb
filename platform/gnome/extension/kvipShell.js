// The Kvip AI shell extension's body, shared unchanged by every variant: it forwards what the
// shell knows (pointer, application in front, running applications) to the Kvip AI program over
// the session bus and carries out the program's requests (raise, launch, glow, panel button).
// Every decision stays in the program. The variant's entry file imports the shell's modules in
// its own module system and hands them in; the build puts the sections (one file each) and the
// values shared with the program (`kvipShared`) before this file.

/* global kvipShared, createRequestErrors, createAccess, createPointer, createApps, createGlow,
   createPanel, createBus */
/* exported createKvipShell */
function createKvipShell(shell) {
    const {GLib, Gio, Meta, Shell, St, Clutter, Main, PanelMenu, PopupMenu} = shell;
    const shared = kvipShared;
    const installedExecutables = ['/usr/bin/kvip-ai', '/usr/local/bin/kvip-ai'];
    let bus = null;

    function interfaceXml() {
        const path = GLib.build_filenamev([shell.path, `${shared.interfaceName}.xml`]);
        const [, contents] = GLib.file_get_contents(path);
        return new TextDecoder().decode(contents);
    }

    function makeBus() {
        const connection = Gio.DBus.session;
        const errors = createRequestErrors(shared.interfaceName);
        // Every signal goes to one client, never to the whole bus.
        const emit = (destination, signal, parameters) =>
            connection.emit_signal(
                destination,
                shared.objectPath,
                shared.interfaceName,
                signal,
                parameters,
            );
        const pointer = createPointer({
            GLib,
            Meta,
            shellGlobal: shell.global,
            cursorTracker: shell.cursorTracker,
            laters: shell.laters,
            emit,
        });
        const sections = {
            access: createAccess({
                GLib,
                Gio,
                connection,
                installedExecutables,
                revoked: name => bus.drop(name),
            }),
            pointer,
            apps: createApps({Shell, shellGlobal: shell.global, errors}),
            glow: createGlow({
                GLib,
                Gio,
                St,
                Clutter,
                Main,
                pointer,
                timing: shared.glow,
                errors,
            }),
            panel: createPanel({GLib, Gio, St, Clutter, Main, PanelMenu, PopupMenu, errors, emit}),
        };
        return createBus({
            GLib,
            Gio,
            connection,
            shared,
            interfaceXml: interfaceXml(),
            errors,
            emit,
            sections,
        });
    }

    return {
        enable() {
            bus = makeBus();
            bus.open();
        },

        disable() {
            bus.close();
            bus = null;
        },
    };
}
