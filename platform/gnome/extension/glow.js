// The glow: the program's halo image in an overlay above every window, centred on the pointer
// and following it, never taking input; at rest or breathing, with the opacities and timing the
// program's own glow window uses.
//
// It follows the pointer by its translation, a transform applied when it is drawn: a new
// position would have the shell lay out its UI group again every frame (whose size functions
// are JavaScript).

/* exported createGlow */
function createGlow({GLib, Gio, St, Clutter, Main, pointer, timing, errors}) {
    const opacity = fraction => Math.round(fraction * 255);
    const resting = opacity(timing.restingOpacity);
    let actor = null;
    let diameter = 0;
    let shown = false;
    let breathing = false;
    let owner = null;

    function place(x, y) {
        actor.set_translation(Math.round(x - diameter / 2), Math.round(y - diameter / 2), 0);
    }

    function present() {
        if (!actor) return;
        place(...pointer.position());
        Main.uiGroup.set_child_above_sibling(actor, null);
        actor.remove_all_transitions();
        actor.opacity = breathing ? opacity(timing.breathLowOpacity) : resting;
        actor.show();
        if (breathing) {
            actor.ease({
                opacity: opacity(timing.breathHighOpacity),
                duration: timing.breathHalfPeriodMs,
                mode: Clutter.AnimationMode.EASE_IN_OUT_SINE,
                repeatCount: -1,
                autoReverse: true,
            });
        }
    }

    function dropActor() {
        if (actor) actor.destroy();
        actor = null;
    }

    const glow = {
        setImage(sender, png, size) {
            if (size === 0) throw errors.invalidArgs('The diameter must be positive');
            owner = sender;
            dropActor();
            diameter = size;
            actor = new St.Icon({
                gicon: new Gio.BytesIcon({bytes: new GLib.Bytes(png)}),
                icon_size: size,
                reactive: false,
                can_focus: false,
                track_hover: false,
                opacity: resting,
            });
            actor.hide();
            Main.uiGroup.add_child(actor);
            if (shown) present();
        },

        show(sender, breathes) {
            owner = sender;
            shown = true;
            breathing = breathes;
            pointer.follow((x, y) => {
                if (actor) place(x, y);
            });
            present();
        },

        hide() {
            shown = false;
            if (actor) {
                actor.remove_all_transitions();
                actor.hide();
            }
            pointer.follow(null);
        },

        // The glow goes with the client that showed it.
        release(sender) {
            if (owner === sender) glow.close();
        },

        close() {
            glow.hide();
            dropActor();
            owner = null;
        },
    };
    return glow;
}
