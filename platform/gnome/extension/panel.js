// The panel button and its menu, as the program describes them: switch rows, items with an
// optional shortcut text, headers and separators. A chosen row is reported to the client that
// set the menu.

/* exported createPanel */
function createPanel({GLib, Gio, St, Clutter, Main, PanelMenu, PopupMenu, errors, emit}) {
    let owner = null;
    let button = null;
    let icon = null;
    let iconBytes = null;

    function parseMenu(json) {
        let rows;
        try {
            rows = JSON.parse(json);
        } catch (e) {
            throw errors.invalidArgs(`The menu is not JSON: ${e.message}`);
        }
        if (!Array.isArray(rows)) throw errors.invalidArgs('The menu must be a JSON array of rows');
        const text = (row, key) => {
            if (typeof row[key] !== 'string')
                throw errors.invalidArgs(`A "${row.type}" row needs a text "${key}"`);
            return row[key];
        };
        return rows.map(row => {
            switch (row && row.type) {
                case 'switch':
                    return {
                        type: 'switch',
                        id: text(row, 'id'),
                        label: text(row, 'label'),
                        checked: row.checked === true,
                    };
                case 'item':
                    return {
                        type: 'item',
                        id: text(row, 'id'),
                        label: text(row, 'label'),
                        enabled: row.enabled !== false,
                        accel: typeof row.accel === 'string' ? row.accel : '',
                    };
                case 'header':
                    return {type: 'header', label: text(row, 'label')};
                case 'separator':
                    return {type: 'separator'};
                default:
                    throw errors.invalidArgs(`Unknown menu row type "${row && row.type}"`);
            }
        });
    }

    function menuItem(row) {
        let item;
        switch (row.type) {
            case 'switch':
                item = new PopupMenu.PopupSwitchMenuItem(row.label, row.checked);
                break;
            case 'item':
                item = new PopupMenu.PopupMenuItem(row.label);
                if (row.accel) {
                    item.add_child(
                        new St.Label({
                            text: row.accel,
                            x_expand: true,
                            x_align: Clutter.ActorAlign.END,
                            y_align: Clutter.ActorAlign.CENTER,
                        }),
                    );
                }
                item.setSensitive(row.enabled);
                break;
            case 'header':
                return new PopupMenu.PopupMenuItem(row.label, {reactive: false, can_focus: false});
            default:
                return new PopupMenu.PopupSeparatorMenuItem();
        }
        item.connect('activate', () => {
            if (owner) emit(owner, 'StatusMenuActivated', new GLib.Variant('(s)', [row.id]));
        });
        return item;
    }

    function ensureButton() {
        if (button) return;
        button = new PanelMenu.Button(0.0, 'Kvip AI', false);
        icon = new St.Icon({style_class: 'system-status-icon'});
        if (iconBytes) icon.gicon = new Gio.BytesIcon({bytes: iconBytes});
        button.add_child(icon);
        Main.panel.addToStatusArea('kvip-ai', button);
    }

    const panel = {
        setIcon(png) {
            iconBytes = new GLib.Bytes(png);
            if (icon) icon.gicon = new Gio.BytesIcon({bytes: iconBytes});
        },

        // A malformed menu is refused before anything changes.
        setMenu(sender, json) {
            const rows = parseMenu(json);
            owner = sender;
            ensureButton();
            button.menu.removeAll();
            for (const row of rows) button.menu.addMenuItem(menuItem(row));
        },

        // The button goes with the client that set the menu.
        release(sender) {
            if (owner === sender) panel.close();
        },

        close() {
            if (button) button.destroy();
            button = null;
            icon = null;
            iconBytes = null;
            owner = null;
        },
    };
    return panel;
}
