// The pointer as the shell sees it, for the clients that sample it and for the glow that follows
// it. One handler serves both; it is connected only while either needs it, and the samples go
// out in one signal per frame, from a later that runs before the frame is drawn, so nothing runs
// while the pointer is still.

/* exported createPointer */
function createPointer({GLib, Meta, shellGlobal, cursorTracker, laters, emit}) {
    const samplers = new Set();
    let follower = null; // (x, y) → nothing, while the glow is shown
    let tracker = null;
    let handlerId = 0;
    let laterQueue = null;
    let laterId = 0;
    let pending = [];

    function cancelBatch() {
        if (laterId) laterQueue.remove(laterId);
        laterId = 0;
        pending = [];
    }

    function flush() {
        laterId = 0;
        const samples = pending;
        pending = [];
        for (const name of samplers) emit(name, 'PointerSamples', '(a(dddu))', [samples]);
        return GLib.SOURCE_REMOVE;
    }

    function moved() {
        const [x, y, mask] = shellGlobal.get_pointer();
        if (follower) follower(x, y);
        if (samplers.size === 0) return;
        pending.push([x, y, GLib.get_monotonic_time() / 1000, mask]);
        if (!laterId) laterId = laterQueue.add(Meta.LaterType.BEFORE_REDRAW, flush);
    }

    function update() {
        const wanted = samplers.size > 0 || follower !== null;
        if (wanted && !handlerId) {
            tracker = cursorTracker();
            laterQueue = laters();
            handlerId = tracker.connect('position-invalidated', moved);
        } else if (!wanted && handlerId) {
            tracker.disconnect(handlerId);
            handlerId = 0;
            tracker = null;
        }
        if (samplers.size === 0) cancelBatch();
    }

    return {
        startSamples(name) {
            samplers.add(name);
            update();
        },

        stopSamples(name) {
            samplers.delete(name);
            update();
        },

        // `callback(x, y)` at every move from now on; null to stop.
        follow(callback) {
            follower = callback;
            update();
        },

        position() {
            const [x, y] = shellGlobal.get_pointer();
            return [x, y];
        },

        close() {
            samplers.clear();
            follower = null;
            update();
        },
    };
}
