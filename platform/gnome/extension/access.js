// Who may use the interface: a caller is served only while the process behind its bus
// connection runs an allowed executable. The bus is asked for that process at the caller's first
// call, and again at each Subscribe and StartPointerSamples, which open a stream of signals: a
// connection whose process has since run something else is refused from then on, and
// `revoked(name)` drops what it had.

/* exported createAccess */
function createAccess({GLib, Gio, connection, installedExecutables, revoked}) {
    const decoder = new TextDecoder();
    // Unique bus name → {allowed: true, false or undefined before the first answer, looking: a
    // question to the bus is under way, waiting: [{call, fresh}] in the order the calls came}.
    const clients = new Map();

    // The config home by the rule the program writes the list by (the XDG one): a relative
    // $XDG_CONFIG_HOME is ignored, where GLib would take it as it stands.
    function configHome() {
        const variable = GLib.getenv('XDG_CONFIG_HOME');
        return variable && GLib.path_is_absolute(variable)
            ? variable
            : GLib.build_filenamev([GLib.get_home_dir(), '.config']);
    }

    // The development list: absolute paths one per line, trusted only when nobody but the user
    // can have written it.
    function listedExecutables() {
        const path = GLib.build_filenamev([configHome(), 'kvip-ai', 'gnome-allowed-executables']);
        const file = Gio.File.new_for_path(path);
        try {
            const info = file.query_info(
                'standard::type,unix::uid,unix::mode',
                Gio.FileQueryInfoFlags.NOFOLLOW_SYMLINKS,
                null,
            );
            const ownUid = new Gio.Credentials().get_unix_user();
            if (
                info.get_file_type() !== Gio.FileType.REGULAR ||
                info.get_attribute_uint32('unix::uid') !== ownUid ||
                (info.get_attribute_uint32('unix::mode') & 0o022) !== 0
            )
                return [];
            const [, contents] = file.load_contents(null);
            return decoder
                .decode(contents)
                .split('\n')
                .map(line => line.trim())
                .filter(line => line.startsWith('/'));
        } catch {
            return [];
        }
    }

    function executableAllowed(pid) {
        let exe;
        try {
            exe = GLib.file_read_link(`/proc/${pid}/exe`);
        } catch {
            return false;
        }
        return installedExecutables.includes(exe) || listedExecutables().includes(exe);
    }

    function lookUp(sender, decided) {
        connection.call(
            'org.freedesktop.DBus',
            '/org/freedesktop/DBus',
            'org.freedesktop.DBus',
            'GetConnectionUnixProcessID',
            new GLib.Variant('(s)', [sender]),
            new GLib.VariantType('(u)'),
            Gio.DBusCallFlags.NONE,
            -1,
            null,
            (conn, result) => {
                let allowed = false;
                try {
                    const [pid] = conn.call_finish(result).deepUnpack();
                    allowed = executableAllowed(pid);
                } catch {
                    allowed = false;
                }
                decided(allowed);
            },
        );
    }

    function decide(sender, client, allowed) {
        const wasAllowed = client.allowed === true;
        client.allowed = allowed;
        if (allowed) return;
        console.warn(`Kvip AI: refused the bus client ${sender}`);
        if (wasAllowed) revoked(sender);
    }

    // Answers the sender's waiting calls in order; a call that needs the bus's answer (the first
    // one, or one that opens a stream) holds the later ones back until it has it.
    function serve(sender, client) {
        while (!client.looking && client.waiting.length > 0) {
            const next = client.waiting[0];
            if (client.allowed === undefined || (next.fresh && client.allowed)) {
                client.looking = true;
                lookUp(sender, allowed => {
                    // One that left the bus meanwhile had its calls refused then.
                    if (clients.get(sender) !== client) return;
                    client.looking = false;
                    decide(sender, client, allowed);
                    client.waiting.shift().call(allowed);
                    serve(sender, client);
                });
                return;
            }
            client.waiting.shift().call(client.allowed);
        }
    }

    return {
        // Runs `call(allowed)` once it is known whether the sender may be served; `fresh` asks
        // the bus again even for a sender accepted before.
        check(sender, fresh, call) {
            let client = clients.get(sender);
            if (!client) {
                client = {allowed: undefined, looking: false, waiting: []};
                clients.set(sender, client);
            }
            client.waiting.push({call, fresh});
            serve(sender, client);
        },

        // The sender left the bus: its waiting calls are refused, and a later connection with
        // the same name (there is none on a real bus) would be looked up afresh.
        forget(sender) {
            const client = clients.get(sender);
            clients.delete(sender);
            if (client) {
                for (const {call} of client.waiting) call(false);
            }
        },

        close() {
            for (const sender of [...clients.keys()]) this.forget(sender);
        },
    };
}
