'use strict';
// Runs the cases against the legacy variant (GNOME 43 and 44): its extension.js is evaluated
// with stand-ins for the shell's `imports`, and it loads the variant's body through gjs's own
// importer, as the shell does.
// Usage: gjs legacyTest.js VARIANT_DIR SHELL_VERSION
const {GLib, Gio} = imports.gi;
const System = imports.system;

const here = GLib.path_get_dirname(System.programInvocationName);
const [variantDir, shellVersion] = ARGV;
imports.searchPath.unshift(here);
const standIns = imports.standIns.makeStandIns(GLib, Gio, Number(shellVersion));
imports.searchPath.unshift(variantDir);
const body = imports.kvipShell;

const [, source] = GLib.file_get_contents(GLib.build_filenamev([variantDir, 'extension.js']));
const m = standIns.modules;
const fakeImports = {
    gi: {GLib: m.GLib, Gio: m.Gio, Meta: m.Meta, Shell: m.Shell, St: m.St, Clutter: m.Clutter},
    ui: {main: m.Main, panelMenu: m.PanelMenu, popupMenu: m.PopupMenu},
    misc: {
        extensionUtils: {
            getCurrentExtension: () => ({path: variantDir, imports: {kvipShell: body}}),
        },
    },
};
const init = new Function('imports', 'global', `${new TextDecoder().decode(source)}\nreturn init;`)(
    fakeImports,
    standIns.global,
);

const configDir = GLib.dir_make_tmp('kvip-legacy-XXXXXX');
const results = imports.cases.runCases({standIns, GLib, Gio, configDir, load: init});
System.exit(imports.report.report(`legacy on GNOME ${shellVersion}`, results));
