// Entry for GNOME Shell 45 and later, which load extensions as ES modules: it only imports the
// shell's modules and hands them to the shared body.
import GLib from 'gi://GLib';
import Gio from 'gi://Gio';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import St from 'gi://St';
import Clutter from 'gi://Clutter';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import * as PanelMenu from 'resource:///org/gnome/shell/ui/panelMenu.js';
import * as PopupMenu from 'resource:///org/gnome/shell/ui/popupMenu.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
import {createKvipShell} from './kvipShell.js';

export default class KvipAIExtension extends Extension {
    enable() {
        const modules = {GLib, Gio, Meta, Shell, St, Clutter, Main, PanelMenu, PopupMenu};
        this._body = createKvipShell({
            ...modules,
            global,
            path: this.path,
            cursorTracker: () => global.backend.get_cursor_tracker(),
            laters: () => global.compositor.get_laters(),
        });
        this._body.enable();
    }

    disable() {
        this._body.disable();
        this._body = null;
    }
}
