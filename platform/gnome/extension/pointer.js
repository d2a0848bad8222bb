// The pointer as the shell sees it, for the clients that sample it and for the glow that follows
// it. One handler serves both; it is connected only while either needs it. What a move leads to
// is done once per frame, from a later that runs before the frame is drawn: the samples go out in
// one signal and the glow is placed where the pointer is then. Nothing runs while the pointer is
// still.
//
// The handler runs for every motion event inside the shell's own, so it only writes the sample
// into a buffer kept for the purpose: no object per sample, and the frame's signal is made from
// those bytes at once instead of one GLib.Variant per value.

/* exported createPointer */
function createPointer({GLib, Meta, shellGlobal, cursorTracker, laters, emit}) {
    // A sample as a GVariant lays out the interface's (dddu): x, y and the time (ms) as doubles,
    // then the mask, padded to the tuple's alignment of 8. An array of fixed-size tuples is
    // those records end to end, and a one-member tuple of it has the same bytes.
    const sampleBytes = 32;
    const batchType = new GLib.VariantType('(a(dddu))');
    const samplers = new Set();
    let follower = null; // (x, y) → nothing, while the glow is shown
    let tracker = null;
    let handlerId = 0;
    let laterQueue = null;
    let laterId = 0;
    let buffer = null;
    let doubles = null;
    let words = null;
    let count = 0;
    let lastX = 0;
    let lastY = 0;

    // Room for `capacity` samples, keeping those taken; grows only while a frame has more
    // samples than any frame before it.
    function reserve(capacity) {
        const bigger = new ArrayBuffer(capacity * sampleBytes);
        if (buffer) new Uint8Array(bigger).set(new Uint8Array(buffer, 0, count * sampleBytes));
        buffer = bigger;
        doubles = new Float64Array(buffer);
        words = new Uint32Array(buffer);
    }

    function frame() {
        laterId = 0;
        if (follower) follower(lastX, lastY);
        if (count > 0) {
            const bytes = new GLib.Bytes(new Uint8Array(buffer, 0, count * sampleBytes));
            count = 0;
            // The layout above is in normal form (padding zero), so the bytes are trusted.
            const batch = GLib.Variant.new_from_bytes(batchType, bytes, true);
            for (const name of samplers) emit(name, 'PointerSamples', batch);
        }
        return GLib.SOURCE_REMOVE;
    }

    function moved() {
        const [x, y, mask] = shellGlobal.get_pointer();
        lastX = x;
        lastY = y;
        if (samplers.size > 0) {
            if (count * sampleBytes === buffer.byteLength) reserve(2 * count);
            const at = count * 4; // in doubles; the mask is the seventh 32-bit word of the record
            doubles[at] = x;
            doubles[at + 1] = y;
            doubles[at + 2] = GLib.get_monotonic_time() / 1000;
            words[2 * at + 6] = mask;
            count += 1;
        }
        if (!laterId) laterId = laterQueue.add(Meta.LaterType.BEFORE_REDRAW, frame);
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
            if (laterId) laterQueue.remove(laterId);
            laterId = 0;
        }
        if (samplers.size === 0) count = 0;
        else if (!buffer) reserve(32);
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
