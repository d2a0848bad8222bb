// Kvip AI's KWin script: the program's eyes and hands inside KWin. It forwards facts (pointer
// positions while the program asks for them, the window in front, the running windows when
// asked) and carries out requests; every decision is the program's. A script cannot export an
// object, so the program is the D-Bus server: the script calls it, and gets its requests as
// the answer to a call it keeps open (Poll), which the program renews every
// kvipShared.pollRenewalMs when it has nothing to ask. The build puts kvipShared (the values
// shared with the program, platform/kwin/shared-with-script.json) in front of this file.

function tell(method, argument) {
    callDBus(kvipShared.busName, kvipShared.objectPath, kvipShared.interfaceName, method, argument);
}

function singleShot(ms, run) {
    const timer = new QTimer();
    timer.singleShot = true;
    timer.interval = ms;
    timer.timeout.connect(run);
    return timer;
}

// Pointer positions, batched once per frame: x, y and the time reached, flat. Connected only
// while the program asks, so that KWin pays nothing for the script otherwise.
const samples = [];
let sampling = false;
const batch = singleShot(kvipShared.sampleBatchMs, sendSamples);

function sampleCursor() {
    const position = workspace.cursorPos;
    samples.push(position.x, position.y, Date.now());
    if (!batch.active) batch.start();
}

function sendSamples() {
    if (samples.length === 0) return;
    // Ages, not times: the program puts them on its own clock.
    const now = Date.now();
    for (let i = 2; i < samples.length; i += 3) samples[i] = now - samples[i];
    tell('PointerSamples', JSON.stringify(samples));
    samples.length = 0;
}

function startSamples() {
    if (sampling) return;
    sampling = true;
    workspace.cursorPosChanged.connect(sampleCursor);
}

function stopSamples() {
    if (!sampling) return;
    sampling = false;
    workspace.cursorPosChanged.disconnect(sampleCursor);
    batch.stop();
    samples.length = 0;
}

// The window in front, reported after the switch has settled: during one KWin briefly has none.
const front = singleShot(0, reportFront);

function reportFront() {
    const active = workspace.activeWindow;
    tell('FrontApp', active ? String(active.desktopFileName || '') : '');
}

function follow(window) {
    window.desktopFileNameChanged.connect(() => {
        if (window === workspace.activeWindow) front.start();
    });
}

workspace.windowList().forEach(follow);
workspace.windowAdded.connect(follow);
workspace.windowActivated.connect(() => front.start());

// Requests. The most recent window of an app is the top-most of its normal windows; KWin's own
// activation un-minimises it, switches to its desktop, raises it and gives it the keyboard.
function activate(request) {
    const order = workspace.stackingOrder;
    let activated = false;
    for (let i = order.length - 1; i >= 0 && !activated; i--) {
        const window = order[i];
        if (window.normalWindow && window.desktopFileName === request.app) {
            workspace.activeWindow = window;
            activated = true;
        }
    }
    tell('Activated', JSON.stringify({serial: request.serial, activated}));
}

function listWindows(request) {
    const windows = workspace
        .windowList()
        .filter(window => window.normalWindow)
        .map(window => ({pid: window.pid, app: String(window.desktopFileName || '')}));
    tell('Windows', JSON.stringify({serial: request.serial, windows}));
}

const handlers = {startSamples, stopSamples, activate, listWindows};

// The long poll, and looking for the program while it is away: after a failed call (callDBus
// reports none, so a watchdog stands for it) the script asks the bus whether the program's name
// has an owner, after a delay that doubles from retryFirstDelayMs up to retryLongestDelayMs,
// and gives up after retryTries tries in a row; the program loads the script anew when it
// starts. `generation` drops answers to calls the script no longer waits for.
let generation = 0;
let failures = 0;
const watchdog = singleShot(kvipShared.pollWatchdogMs, retryLater);
const retry = singleShot(0, lookForProgram);

function poll() {
    const mine = ++generation;
    watchdog.start();
    callDBus(
        kvipShared.busName,
        kvipShared.objectPath,
        kvipShared.interfaceName,
        'Poll',
        answer => {
            if (mine !== generation) return;
            watchdog.stop();
            failures = 0;
            let requests = [];
            try {
                requests = JSON.parse(answer);
            } catch (error) {
                console.warn('kvip-ai: unreadable requests: ' + error);
            }
            for (const request of Array.isArray(requests) ? requests : []) {
                const handler = handlers[request.do];
                if (handler) handler(request);
            }
            poll();
        },
    );
}

function retryLater() {
    ++generation;
    watchdog.stop();
    stopSamples();
    if (failures >= kvipShared.retryTries) {
        console.info('kvip-ai: the program is gone; the script waits to be loaded again');
        return;
    }
    retry.interval = Math.min(
        kvipShared.retryFirstDelayMs * Math.pow(2, failures),
        kvipShared.retryLongestDelayMs,
    );
    failures++;
    retry.start();
}

function lookForProgram() {
    const mine = ++generation;
    watchdog.start();
    callDBus(
        'org.freedesktop.DBus',
        '/org/freedesktop/DBus',
        'org.freedesktop.DBus',
        'NameHasOwner',
        kvipShared.busName,
        owned => {
            if (mine !== generation) return;
            watchdog.stop();
            if (owned) greet();
            else retryLater();
        },
    );
}

function greet() {
    tell('Hello', JSON.stringify({version: kvipShared.interfaceVersion}));
    reportFront();
    poll();
}

lookForProgram();
