// Runs the cases against the ES-module variant (GNOME 45 and later): a copy of the variant
// whose import specifiers point at generated stand-in modules is imported as the shell would.
// Usage: gjs -m esmTest.js VARIANT_DIR SHELL_VERSION
import GLib from 'gi://GLib';
import Gio from 'gi://Gio';
import System from 'system';

const here = GLib.path_get_dirname(System.programInvocationName);
const [variantDir, shellVersion] = System.programArgs;
imports.searchPath.unshift(here);
const standIns = imports.standIns.makeStandIns(GLib, Gio, Number(shellVersion));
const configDir = GLib.dir_make_tmp('kvip-esm-XXXXXX');
standIns.reset(configDir);
globalThis.kvipStandIns = standIns;
globalThis.global = standIns.global;

const copy = GLib.build_filenamev([configDir, 'kvip-ai@kvip.dk']);
GLib.mkdir_with_parents(GLib.build_filenamev([copy, 'stand-ins']), 0o700);
const read = path => new TextDecoder().decode(GLib.file_get_contents(path)[1]);
const write = (name, text) => GLib.file_set_contents(GLib.build_filenamev([copy, name]), text);

// A module per shell module the entry imports, forwarding to the stand-ins.
const uiModules = {
    'ui/main.js': 'Main',
    'ui/panelMenu.js': 'PanelMenu',
    'ui/popupMenu.js': 'PopupMenu',
};
function standInModule(specifier) {
    const gi = specifier.match(/^gi:\/\/(\w+)$/);
    if (gi) {
        if (!(gi[1] in standIns.modules)) throw new Error(`no stand-in for ${specifier}`);
        return [`gi-${gi[1]}.js`, `export default globalThis.kvipStandIns.modules.${gi[1]};\n`];
    }
    const resource = specifier.match(/^resource:\/\/\/org\/gnome\/shell\/(.+)$/);
    if (resource && resource[1] === 'extensions/extension.js') {
        return [
            'extension.js',
            'export class Extension {\n' +
                '    constructor(metadata) {\n' +
                '        this.metadata = metadata;\n' +
                '        this.path = metadata.path;\n' +
                '    }\n' +
                '}\n',
        ];
    }
    if (resource && resource[1] in uiModules) {
        const name = uiModules[resource[1]];
        const keys = Object.keys(Object.getOwnPropertyDescriptors(standIns.modules[name]));
        return [
            `ui-${name}.js`,
            `const m = globalThis.kvipStandIns.modules.${name};\n` +
                keys.map(key => `export const ${key} = m.${key};\n`).join(''),
        ];
    }
    throw new Error(`the entry imports ${specifier}, which has no stand-in`);
}

const entry = read(GLib.build_filenamev([variantDir, 'extension.js'])).replace(
    /from '([^']+)'/g,
    (all, specifier) => {
        if (specifier.startsWith('./')) return all;
        const [file, text] = standInModule(specifier);
        write(`stand-ins/${file}`, text);
        return `from './stand-ins/${file}'`;
    },
);
write('extension.js', entry);
for (const name of ['kvipShell.js', 'metadata.json', 'dk.kvip.KvipAI.Shell1.xml'])
    write(name, read(GLib.build_filenamev([variantDir, name])));

const loop = new GLib.MainLoop(null, false);
let status = 1;
import(`file://${copy}/extension.js`)
    .then(({default: KvipAIExtension}) => {
        const metadata = JSON.parse(read(GLib.build_filenamev([copy, 'metadata.json'])));
        const load = () => new KvipAIExtension({...metadata, path: copy});
        const results = imports.cases.runCases({standIns, GLib, Gio, configDir, load});
        status = imports.report.report(`esm on GNOME ${shellVersion}`, results);
    })
    .catch(e => {
        printerr(`${e}\n${e.stack}`);
    })
    .finally(() => loop.quit());
loop.run();
System.exit(status);
