'use strict';
// Entry for GNOME Shell 43 and 44, which load extensions in the older `imports` form: it only
// gathers the shell's modules and hands them to the shared body.
/* exported init */
const {GLib, Gio, Meta, Shell, St, Clutter} = imports.gi;
const Main = imports.ui.main;
const PanelMenu = imports.ui.panelMenu;
const PopupMenu = imports.ui.popupMenu;
const Me = imports.misc.extensionUtils.getCurrentExtension();

function init() {
    let body = null;
    return {
        enable() {
            const modules = {GLib, Gio, Meta, Shell, St, Clutter, Main, PanelMenu, PopupMenu};
            body = Me.imports.kvipShell.createKvipShell({
                ...modules,
                global,
                path: Me.path,
                // GNOME 43 has the per-display cursor tracker and Meta.later_add; 44 moved
                // both to the backend and the compositor.
                cursorTracker: () =>
                    Meta.CursorTracker.get_for_display
                        ? Meta.CursorTracker.get_for_display(global.display)
                        : global.backend.get_cursor_tracker(),
                laters: () =>
                    Meta.later_add
                        ? {add: Meta.later_add, remove: Meta.later_remove}
                        : global.compositor.get_laters(),
            });
            body.enable();
        },
        disable() {
            body.disable();
            body = null;
        },
    };
}
