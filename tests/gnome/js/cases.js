'use strict';
// What the extension must do, checked against the stand-in shell: the same cases run for every
// variant, each through its own entry file in its own module system.
/* exported runCases */

function runCases({standIns, load, GLib, Gio, configDir}) {
    const {state, client, App} = standIns;
    const results = [];
    const KVIP = '/usr/bin/kvip-ai';
    const DENIED = 'org.freedesktop.DBus.Error.AccessDenied';
    const INVALID = 'org.freedesktop.DBus.Error.InvalidArgs';

    function check(condition, message) {
        if (!condition) throw new Error(message);
    }

    function equal(actual, expected, message) {
        const a = JSON.stringify(actual);
        const e = JSON.stringify(expected);
        if (a !== e) throw new Error(`${message}: got ${a}, expected ${e}`);
    }

    function answered(invocation) {
        check(invocation.reply, 'the call was not answered');
        if (invocation.reply.error)
            throw new Error(`${invocation.reply.error}: ${invocation.reply.message}`);
        return invocation.reply.value;
    }

    function refused(invocation, error, message) {
        check(invocation.reply, `${message}: not answered`);
        equal(invocation.reply.error, error, message);
    }

    function chmod(path, mode) {
        Gio.File.new_for_path(path).set_attribute_uint32(
            'unix::mode',
            mode,
            Gio.FileQueryInfoFlags.NONE,
            null,
        );
    }

    function writeAllowedList(text, mode) {
        const dir = GLib.build_filenamev([configDir, 'kvip-ai']);
        GLib.mkdir_with_parents(dir, 0o700);
        const path = GLib.build_filenamev([dir, 'gnome-allowed-executables']);
        GLib.unlink(path);
        if (text !== null) {
            GLib.file_set_contents(path, text);
            chmod(path, mode);
        }
        return path;
    }

    function test(name, body) {
        standIns.reset(configDir);
        writeAllowedList(null);
        try {
            const extension = load();
            extension.enable();
            let enabled = true;
            body({
                disable() {
                    extension.disable();
                    enabled = false;
                },
            });
            // Every case ends with a disable, as a lock screen would, and it must not fail.
            if (enabled) extension.disable();
            results.push({name, ok: true});
        } catch (e) {
            results.push({name, ok: false, error: `${e.message}\n${e.stack}`});
        }
    }

    const samplesOf = c => c.signals('PointerSamples').map(s => s.args[0]);
    const MENU = JSON.stringify([
        {type: 'switch', id: 'enabled', label: 'Kvip-detektion', checked: true},
        {type: 'separator'},
        {type: 'header', label: 'Handlinger'},
        {type: 'item', id: 'action-0', label: 'Terminal', enabled: true, accel: '⌥'},
        {type: 'item', id: 'update', label: 'Søg efter opdateringer', enabled: false},
        {type: 'item', id: 'quit', label: 'Afslut'},
    ]);
    const ALT = 8;
    const BUTTON1 = 256;

    test('the interface is exported and the bus name owned once enabled', () => {
        check(state.ownedNames.has('dk.kvip.KvipAI.Shell'), 'bus name not owned');
        equal(state.exported.path, '/dk/kvip/KvipAI/Shell', 'object path');
        equal(state.exported.info.name, 'dk.kvip.KvipAI.Shell1', 'interface name');
        const program = client(':1.10', KVIP);
        equal(answered(program.call('GetVersion')), [2], 'version');
    });

    test('samples are batched into one signal per frame with every sample', () => {
        const program = client(':1.10', KVIP);
        answered(program.call('StartPointerSamples'));
        const before = GLib.get_monotonic_time() / 1000;
        standIns.movePointer(100, 200, ALT);
        standIns.movePointer(110, 202, ALT | BUTTON1);
        standIns.movePointer(125, 205, 0);
        equal(samplesOf(program).length, 0, 'signals before the frame');
        standIns.frame();
        const after = GLib.get_monotonic_time() / 1000;
        const batches = samplesOf(program);
        equal(batches.length, 1, 'signals in the frame');
        equal(
            batches[0].map(([x, y, , mask]) => [x, y, mask]),
            [
                [100, 200, ALT],
                [110, 202, ALT | BUTTON1],
                [125, 205, 0],
            ],
            'samples',
        );
        const times = batches[0].map(([, , time]) => time);
        check(
            times.every((t, i) => t >= before && t <= after && (i === 0 || t >= times[i - 1])),
            `sample times ${times} outside ${before}..${after} or out of order`,
        );

        standIns.movePointer(130, 205, 0);
        standIns.frame();
        equal(samplesOf(program).length, 2, 'the next frame sends the next batch');
        equal(
            samplesOf(program)[1].map(([x]) => x),
            [130],
            'only the new sample',
        );
    });

    test('a long frame sends all of its samples, however many, and the next only its own', () => {
        const program = client(':1.10', KVIP);
        answered(program.call('StartPointerSamples'));
        // A second at 1 kHz before the frame: far more than any frame before it held.
        const moves = Array.from({length: 1000}, (_, i) => [i, 2 * i + 0.5, i % 2 ? ALT : 0]);
        for (const [x, y, mask] of moves) standIns.movePointer(x, y, mask);
        standIns.frame();
        standIns.movePointer(7, 8, BUTTON1);
        standIns.frame();
        const batches = samplesOf(program);
        equal(batches.length, 2, 'signals');
        equal(
            batches[0].map(([x, y, , mask]) => [x, y, mask]),
            moves,
            'the long frame',
        );
        equal(
            batches[1].map(([x, y, , mask]) => [x, y, mask]),
            [[7, 8, BUTTON1]],
            'the frame after it',
        );
    });

    test('nothing is sent and nothing is scheduled while the pointer is still', () => {
        const program = client(':1.10', KVIP);
        answered(program.call('StartPointerSamples'));
        standIns.movePointer(10, 10);
        standIns.frame();
        equal(state.laters.size, 0, 'laters left after the batch');
        for (let i = 0; i < 5; i++) standIns.frame();
        equal(samplesOf(program).length, 1, 'signals in still frames');
        equal(state.timerSources, [], 'timer or idle sources');
    });

    test('every sampling client gets every batch, unicast', () => {
        const first = client(':1.10', KVIP);
        const second = client(':1.11', '/usr/local/bin/kvip-ai');
        const quiet = client(':1.12', KVIP);
        answered(first.call('StartPointerSamples'));
        answered(second.call('StartPointerSamples'));
        answered(quiet.call('GetVersion'));
        standIns.movePointer(5, 6);
        standIns.frame();
        equal(samplesOf(first).length, 1, 'first client');
        equal(samplesOf(second).length, 1, 'second client');
        equal(samplesOf(quiet).length, 0, 'a client that did not ask');
    });

    test('samples stop when asked and when the client leaves the bus', () => {
        const program = client(':1.10', KVIP);
        const other = client(':1.11', KVIP);
        answered(program.call('StartPointerSamples'));
        answered(other.call('StartPointerSamples'));
        answered(other.call('StopPointerSamples'));
        standIns.movePointer(1, 1);
        state.connection.leave(':1.10');
        standIns.frame();
        equal(samplesOf(program).length, 0, 'samples after leaving');
        equal(samplesOf(other).length, 0, 'samples after stopping');
        equal(
            state.cursorTracker.handlerCount('position-invalidated'),
            0,
            'pointer handler left connected',
        );
        equal(state.laters.size, 0, 'laters left');
        standIns.movePointer(2, 2);
        equal(state.laters.size, 0, 'laters after the handler went');
    });

    test('the pointer handler is connected only while samples or the glow need it', () => {
        const program = client(':1.10', KVIP);
        equal(
            state.cursorTracker.handlerCount('position-invalidated'),
            0,
            'handler before any request',
        );
        answered(program.call('StartPointerSamples'));
        answered(program.call('StartPointerSamples'));
        equal(
            state.cursorTracker.handlerCount('position-invalidated'),
            1,
            'handlers while sampling',
        );
        answered(program.call('StopPointerSamples'));
        equal(
            state.cursorTracker.handlerCount('position-invalidated'),
            0,
            'handler after stopping',
        );
    });

    test('callers are checked by their executable', () => {
        const dev = '/home/dev/build/kvip-ai';
        const cases = [
            {exe: '/usr/bin/kvip-ai', list: null, allowed: true},
            {exe: '/usr/local/bin/kvip-ai', list: null, allowed: true},
            {exe: '/usr/bin/python3', list: null, allowed: false},
            {exe: '/usr/bin/kvip-ai-impostor', list: null, allowed: false},
            {exe: dev, list: [`${dev}\n`, 0o600], allowed: true},
            {exe: dev, list: [`# mine\n  ${dev}  \n`, 0o644], allowed: true},
            {exe: dev, list: [`${dev}\n`, 0o666], allowed: false},
            {exe: dev, list: [`${dev}\n`, 0o620], allowed: false},
            {exe: 'build/kvip-ai', list: ['build/kvip-ai\n', 0o600], allowed: false},
            {exe: '/home/dev/build/other', list: [`${dev}\n`, 0o600], allowed: false},
        ];
        cases.forEach(({exe, list, allowed}, i) => {
            writeAllowedList(list ? list[0] : null, list ? list[1] : 0);
            const caller = client(`:2.${i}`, exe);
            const invocation = caller.call('StartPointerSamples');
            if (allowed) answered(invocation);
            else refused(invocation, DENIED, `${exe} with list ${JSON.stringify(list)}`);
            standIns.movePointer(i, i);
            standIns.frame();
            equal(samplesOf(caller).length, allowed ? 1 : 0, `samples for ${exe}`);
            answered(client(':9.9', KVIP).call('StopPointerSamples'));
            if (allowed) answered(caller.call('StopPointerSamples'));
        });
    });

    test('a relative XDG_CONFIG_HOME is ignored: the list is the one in ~/.config', () => {
        const home = GLib.build_filenamev([configDir, 'home']);
        const list = GLib.build_filenamev([home, '.config', 'kvip-ai']);
        GLib.mkdir_with_parents(list, 0o700);
        GLib.file_set_contents(
            GLib.build_filenamev([list, 'gnome-allowed-executables']),
            '/home/dev/build/kvip-ai\n',
        );
        chmod(GLib.build_filenamev([list, 'gnome-allowed-executables']), 0o600);
        writeAllowedList('/home/dev/other/kvip-ai\n', 0o600);
        Object.assign(state, {configHomeVariable: 'kvip-ai-config', homeDir: home});
        answered(client(':1.25', '/home/dev/build/kvip-ai').call('GetVersion'));
        refused(
            client(':1.26', '/home/dev/other/kvip-ai').call('GetVersion'),
            DENIED,
            'listed in the folder a relative value names',
        );
    });

    test('a list reached through a symbolic link is not trusted', () => {
        const real = GLib.build_filenamev([configDir, 'elsewhere']);
        GLib.file_set_contents(real, '/home/dev/build/kvip-ai\n');
        chmod(real, 0o600);
        const link = writeAllowedList(null);
        Gio.File.new_for_path(link).make_symbolic_link(real, null);
        refused(
            client(':1.20', '/home/dev/build/kvip-ai').call('GetVersion'),
            DENIED,
            'through a link',
        );
    });

    test('a caller whose process cannot be found is refused', () => {
        const ghost = client(':1.30', KVIP);
        state.connection.pids.delete(':1.30');
        refused(ghost.call('GetFrontApp'), DENIED, 'no process');
    });

    test('refused callers change nothing and get nothing', () => {
        const stranger = client(':1.40', '/usr/bin/gdbus');
        state.apps.push(new App('org.gtk.Demo4.desktop', {windows: ['w1'], pids: [7]}));
        for (const [method, signature, args] of [
            ['Subscribe'],
            ['StartPointerSamples'],
            ['GetFrontApp'],
            ['GetRunningApps'],
            ['ActivateApp', '(s)', ['org.gtk.Demo4']],
            ['LaunchApp', '(s)', ['org.gtk.Demo4']],
            ['Open', '(s)', ['org.gtk.Demo4']],
            ['SetGlowImage', '(ayu)', [new Uint8Array([1, 2]), 40]],
            ['ShowGlow', '(b)', [false]],
            ['SetStatusMenu', '(s)', ['[{"type":"separator"}]']],
        ])
            refused(stranger.call(method, signature, args), DENIED, method);
        standIns.focus(state.apps[0]);
        standIns.movePointer(3, 3);
        standIns.frame();
        equal(
            state.connection.signals.filter(s => s.destination === ':1.40').length,
            0,
            'signals to the stranger',
        );
        equal(state.activations.length + state.apps[0].launches.length, 0, 'raised or launched');
        equal(state.statusArea.size, 0, 'panel buttons');
        equal(state.uiGroup.children.length, 0, 'overlays');
    });

    test('the answer is asked for once per client and calls wait for it', () => {
        const program = client(':1.50', KVIP);
        state.connection.heldCalls = [];
        const first = program.call('GetVersion');
        const second = program.call('GetFrontApp');
        check(!first.reply && !second.reply, 'answered before the bus told the process');
        state.connection.release();
        answered(first);
        answered(second);
        answered(program.call('GetVersion'));
        equal(state.busCalls.length, 1, 'process look-ups');
        state.connection.leave(':1.50');
        state.connection.pids.set(':1.50', 1);
        refused(program.call('GetVersion'), DENIED, 'a name that left is looked up afresh');
    });

    // A process can make a bus connection and then run something else (exec) while a child keeps
    // using the connection: the process behind the connection is checked again whenever a stream
    // of signals is asked for.
    test("subscribing and sampling check the caller's process again", () => {
        for (const method of ['Subscribe', 'StartPointerSamples']) {
            const program = client(':1.60', KVIP);
            answered(program.call('GetVersion'));
            answered(program.call(method));
            equal(state.busCalls.length, 2, `process look-ups after ${method}`);
            state.exes.set(`/proc/${state.connection.pids.get(':1.60')}/exe`, '/usr/bin/python3');
            answered(program.call('GetVersion')); // known: not asked again
            refused(program.call(method), DENIED, `${method} after an exec`);
            refused(program.call('GetVersion'), DENIED, `calls after a refused ${method}`);
            state.connection.leave(':1.60');
            state.connection.pids.clear();
            state.busCalls = [];
        }
    });

    test('a caller found out on a later check loses what it had', () => {
        const program = client(':1.61', KVIP);
        answered(program.call('StartPointerSamples'));
        answered(program.call('SetGlowImage', '(ayu)', [new Uint8Array([1]), 40]));
        answered(program.call('ShowGlow', '(b)', [false]));
        answered(program.call('SetStatusMenu', '(s)', [MENU]));
        state.exes.set(`/proc/${state.connection.pids.get(':1.61')}/exe`, '/usr/bin/python3');
        refused(program.call('Subscribe'), DENIED, 'a check after an exec');
        standIns.movePointer(4, 4);
        standIns.frame();
        equal(samplesOf(program).length, 0, 'samples after the check');
        check(state.uiGroup.children.length === 0, 'the glow stayed');
        equal(state.statusArea.get('kvip-ai').destroyed, true, 'the panel button stayed');
        equal(state.cursorTracker.handlerCount('position-invalidated'), 0, 'pointer handler left');
    });

    test('a call that opens a stream holds back the calls after it until the check is done', () => {
        const program = client(':1.62', KVIP);
        answered(program.call('GetVersion'));
        state.connection.heldCalls = [];
        const start = program.call('StartPointerSamples');
        const stop = program.call('StopPointerSamples');
        check(!start.reply && !stop.reply, 'answered before the check');
        state.connection.release();
        answered(start);
        answered(stop);
        equal(
            state.cursorTracker.handlerCount('position-invalidated'),
            0,
            'samples after the stop',
        );
    });

    test('the application in front is given without the suffix, or "" for none', () => {
        const program = client(':1.10', KVIP);
        answered(program.call('Subscribe'));
        const cases = [
            ['org.gtk.Demo4.desktop', 'org.gtk.Demo4'],
            ['window:12', ''],
            ['foot.desktop', 'foot'],
            [null, ''],
            ['debian-xterm.desktop', 'debian-xterm'],
            ['org.desktop.app', 'org.desktop.app'],
        ];
        for (const [trackerId, expected] of cases) {
            standIns.focus(trackerId ? new App(trackerId) : null);
            equal(answered(program.call('GetFrontApp')), [expected], `front app for ${trackerId}`);
        }
        equal(
            program.signals('FrontAppChanged').map(s => s.args[0]),
            ['org.gtk.Demo4', '', 'foot', '', 'debian-xterm', 'org.desktop.app'],
            'changes, without repeating "" for a window without entry followed by none',
        );
    });

    test('front-app changes go to subscribers only, until they unsubscribe', () => {
        const program = client(':1.10', KVIP);
        const other = client(':1.11', KVIP);
        answered(program.call('Subscribe'));
        answered(other.call('GetVersion'));
        standIns.focus(new App('foot.desktop'));
        answered(program.call('Unsubscribe'));
        standIns.focus(new App('org.gtk.Demo4.desktop'));
        equal(
            program.signals('FrontAppChanged').map(s => s.args[0]),
            ['foot'],
            'subscriber',
        );
        equal(other.signals('FrontAppChanged').length, 0, 'non-subscriber');
    });

    test('running applications with windows, without windows of no entry', () => {
        state.apps.push(new App('org.gtk.Demo4.desktop', {windows: ['w'], pids: [11, 12]}));
        state.apps.push(new App('window:3', {windows: ['x'], pids: [13]}));
        state.apps.push(new App('foot.desktop', {windows: [], pids: [14]}));
        state.apps.push(new App('debian-xterm.desktop', {windows: ['a', 'b'], pids: [15]}));
        equal(
            answered(client(':1.10', KVIP).call('GetRunningApps')),
            [
                [
                    ['org.gtk.Demo4', [11, 12]],
                    ['debian-xterm', [15]],
                ],
            ],
            'running apps',
        );
    });

    test("activation raises the most recent window with the shell's activation", () => {
        const program = client(':1.10', KVIP);
        state.apps.push(new App('org.gtk.Demo4.desktop', {windows: ['recent', 'older']}));
        state.apps.push(new App('foot.desktop', {windows: []}));
        equal(
            answered(program.call('ActivateApp', '(s)', ['org.gtk.Demo4'])),
            [true],
            'running app',
        );
        equal(state.activations, [{window: 'recent', time: 4242}], 'activations');
        equal(
            answered(program.call('ActivateApp', '(s)', ['foot'])),
            [false],
            'app without windows',
        );
        equal(answered(program.call('ActivateApp', '(s)', ['nowhere'])), [false], 'unknown app');
        equal(answered(program.call('ActivateApp', '(s)', [''])), [false], 'empty ID');
        equal(state.activations.length, 1, 'activations after the misses');
    });

    test('launching goes through the shell and reports unknown IDs and failures', () => {
        const program = client(':1.10', KVIP);
        const demo = new App('org.gtk.Demo4.desktop');
        const broken = new App('broken.desktop', {launchError: 'Exec not found'});
        state.apps.push(demo, broken);
        answered(program.call('LaunchApp', '(s)', ['org.gtk.Demo4']));
        equal(demo.launches.length, 1, 'launches');
        refused(
            program.call('LaunchApp', '(s)', ['nowhere']),
            'dk.kvip.KvipAI.Shell1.Error.NotFound',
            'unknown',
        );
        const failure = program.call('LaunchApp', '(s)', ['broken']);
        refused(failure, 'dk.kvip.KvipAI.Shell1.Error.Failed', 'failing launch');
        check(failure.reply.message.includes('Exec not found'), `message ${failure.reply.message}`);
    });

    test('opening raises a running application, else launches it', () => {
        const program = client(':1.10', KVIP);
        const running = new App('org.gtk.Demo4.desktop', {windows: ['recent', 'older']});
        const stopped = new App('foot.desktop');
        const starting = new App('org.gnome.Calculator.desktop', {starting: true});
        const broken = new App('broken.desktop', {launchError: 'Exec not found'});
        state.apps.push(running, stopped, starting, broken);
        answered(program.call('Open', '(s)', ['org.gtk.Demo4']));
        equal(state.activations, [{window: 'recent', time: 4242}], 'raised');
        equal(running.launches.length, 0, 'a running application launched again');
        answered(program.call('Open', '(s)', ['foot']));
        equal(stopped.launches.length, 1, 'launches of one that does not run');
        answered(program.call('Open', '(s)', ['org.gnome.Calculator']));
        equal(starting.launches.length, 0, 'launches of one that is starting');
        refused(
            program.call('Open', '(s)', ['nowhere']),
            'dk.kvip.KvipAI.Shell1.Error.NotFound',
            'unknown',
        );
        refused(
            program.call('Open', '(s)', ['']),
            'dk.kvip.KvipAI.Shell1.Error.NotFound',
            'empty ID',
        );
        const failure = program.call('Open', '(s)', ['broken']);
        refused(failure, 'dk.kvip.KvipAI.Shell1.Error.Failed', 'failing launch');
        check(failure.reply.message.includes('Exec not found'), `message ${failure.reply.message}`);
        equal(state.activations.length, 1, 'activations after the others');
    });

    function panelButton() {
        const button = state.statusArea.get('kvip-ai');
        check(button && !button.destroyed, 'no panel button');
        return button;
    }

    test("the panel menu is built from the program's rows", () => {
        const program = client(':1.10', KVIP);
        answered(program.call('SetStatusIcon', '(ay)', [new Uint8Array([0x89, 0x50])]));
        equal(state.statusArea.size, 0, 'a button before there is a menu');
        answered(program.call('SetStatusMenu', '(s)', [MENU]));
        const items = panelButton().menu.items;
        equal(
            items.map(item => [item.constructor.name, item.label, item.reactive, item.sensitive]),
            [
                ['SwitchMenuItem', 'Kvip-detektion', true, true],
                ['SeparatorMenuItem', '', false, true],
                ['MenuItem', 'Handlinger', false, true],
                ['MenuItem', 'Terminal', true, true],
                ['MenuItem', 'Søg efter opdateringer', false, false],
                ['MenuItem', 'Afslut', true, true],
            ],
            'rows',
        );
        equal(items[0].state, true, 'switch state');
        equal(
            items[3].children.map(label => label.text),
            ['⌥'],
            'shortcut text',
        );
        const icon = panelButton().children[0];
        equal([...icon.gicon.get_bytes().toArray()], [0x89, 0x50], 'icon image');
    });

    test('choosing a row tells the program that set the menu, and only it', () => {
        const program = client(':1.10', KVIP);
        const other = client(':1.11', KVIP);
        answered(other.call('Subscribe'));
        answered(program.call('SetStatusMenu', '(s)', [MENU]));
        const items = panelButton().menu.items;
        items[0].activate();
        items[5].activate();
        equal(
            program.signals('StatusMenuActivated').map(s => s.args[0]),
            ['enabled', 'quit'],
            'activations',
        );
        equal(other.signals('StatusMenuActivated').length, 0, 'other client');
    });

    test('a new menu replaces the old one; a bad one is refused and the old one kept', () => {
        const program = client(':1.10', KVIP);
        answered(program.call('SetStatusMenu', '(s)', [MENU]));
        const old = panelButton().menu.items;
        answered(
            program.call('SetStatusMenu', '(s)', [
                '[{"type":"item","id":"quit","label":"Afslut"}]',
            ]),
        );
        check(
            old.every(item => item.destroyed),
            'old rows left',
        );
        equal(
            panelButton().menu.items.map(item => item.label),
            ['Afslut'],
            'new rows',
        );
        for (const bad of [
            '{"type":"item"}',
            'not json',
            '[{"type":"radio","id":"x","label":"y"}]',
            '[{"type":"item","label":"no id"}]',
            '[null]',
            '[{"type":"switch","id":"x","label":3}]',
        ])
            refused(program.call('SetStatusMenu', '(s)', [bad]), INVALID, bad);
        equal(
            panelButton().menu.items.map(item => item.label),
            ['Afslut'],
            'rows after bad menus',
        );
        answered(program.call('RemoveStatusItem'));
        equal(state.statusArea.get('kvip-ai').destroyed, true, 'button after removal');
    });

    test('the glow is a non-reactive overlay centred on the pointer that follows it', () => {
        const program = client(':1.10', KVIP);
        state.pointer = [300, 400, 0];
        answered(program.call('SetGlowImage', '(ayu)', [new Uint8Array([1, 2, 3]), 60]));
        const actor = state.uiGroup.children[0];
        check(actor && !actor.visible, 'the overlay shows before it is asked to');
        equal(actor.reactive, false, 'reactive');
        equal(actor.icon_size, 60, 'size');
        // Where it is drawn: its place in the overlay moved by its translation.
        const drawnAt = () => [actor.x + actor.translation_x, actor.y + actor.translation_y];
        answered(program.call('ShowGlow', '(b)', [false]));
        equal([actor.visible, ...drawnAt()], [true, 270, 370], 'shown at the pointer');
        equal(actor.transitions.length, 0, 'animations without breathing');
        standIns.movePointer(480, 90);
        standIns.movePointer(500, 100);
        equal(drawnAt(), [270, 370], 'moved before the frame');
        standIns.frame();
        equal(drawnAt(), [470, 70], 'at the frame after the moves');
        answered(program.call('HideGlow'));
        equal(actor.visible, false, 'hidden');
        equal(
            state.cursorTracker.handlerCount('position-invalidated'),
            0,
            'pointer handler after hiding',
        );
        answered(program.call('ShowGlow', '(b)', [true]));
        equal(
            actor.transitions.map(t => [t.repeatCount, t.autoReverse]),
            [[-1, true]],
            'breathing',
        );
        equal(state.timerSources, [], 'timer or idle sources');
    });

    test('a client that leaves takes its glow and its panel button with it', () => {
        const program = client(':1.10', KVIP);
        answered(program.call('SetGlowImage', '(ayu)', [new Uint8Array([1]), 40]));
        answered(program.call('ShowGlow', '(b)', [true]));
        answered(program.call('SetStatusMenu', '(s)', [MENU]));
        const actor = state.uiGroup.children[0];
        state.connection.leave(':1.99');
        check(!actor.destroyed && !panelButton().destroyed, 'another client leaving took them');
        state.connection.leave(':1.10');
        check(actor.destroyed, 'glow left behind');
        equal(state.statusArea.get('kvip-ai').destroyed, true, 'panel button left behind');
        equal(
            state.cursorTracker.handlerCount('position-invalidated'),
            0,
            'pointer handler left connected',
        );
    });

    test('disabling releases the name and everything the extension made', extension => {
        const program = client(':1.10', KVIP);
        answered(program.call('StartPointerSamples'));
        answered(program.call('Subscribe'));
        answered(program.call('SetGlowImage', '(ayu)', [new Uint8Array([1]), 40]));
        answered(program.call('ShowGlow', '(b)', [false]));
        answered(program.call('SetStatusMenu', '(s)', [MENU]));
        standIns.movePointer(1, 2);
        extension.disable();
        equal(state.ownedNames.size, 0, 'bus names still owned');
        equal(state.exported, null, 'interface still exported');
        equal(state.connection.subscriptions.size, 0, 'bus subscriptions left');
        equal(state.cursorTracker.handlerCount('position-invalidated'), 0, 'pointer handler left');
        equal(state.windowTracker.handlerCount('notify::focus-app'), 0, 'focus handler left');
        equal(state.laters.size, 0, 'laters left');
        check(state.uiGroup.children.length === 0, 'overlay left on the stage');
        equal(state.statusArea.get('kvip-ai').destroyed, true, 'panel button left');
        standIns.frame();
        equal(samplesOf(program).length, 0, 'samples after disabling');
    });

    return results;
}
