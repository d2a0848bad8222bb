// The lint rules of the tree's JavaScript: ESLint's recommended ones, for the GNOME Shell
// extension (GJS: the shell's `global`, the legacy `imports`) and its tests under plain gjs, and
// for the KWin script (KWin's scripting globals).
// Formatting is Prettier's (prettier.config.json). Run by scripts/check-format.sh from the top
// of the tree.
import js from '@eslint/js';
import globals from 'globals';

const gjs = {
    ...globals.es2022,
    console: 'readonly',
    TextDecoder: 'readonly',
    TextEncoder: 'readonly',
    log: 'readonly',
    logError: 'readonly',
    print: 'readonly',
    printerr: 'readonly',
    imports: 'readonly',
    global: 'readonly',
    ARGV: 'readonly',
};

export default [
    js.configs.recommended,
    {
        files: ['**/*.js'],
        languageOptions: {ecmaVersion: 2022, sourceType: 'script', globals: gjs},
        rules: {
            eqeqeq: 'error',
            'no-var': 'error',
            'prefer-const': 'error',
            'no-unused-vars': ['error', {args: 'after-used', caughtErrors: 'none'}],
        },
    },
    {
        // The ES-module entries of GNOME 45 and later (the extension's and the tests' helper's),
        // and the test that loads the extension's.
        files: [
            'platform/gnome/extension/esm/*.js',
            'tests/fixture/gnome-test-unsafe/esm/*.js',
            'tests/gnome/js/esmTest.js',
        ],
        languageOptions: {sourceType: 'module'},
    },
    {
        // The KWin script: what KWin's script engine defines, and the values the build puts in
        // front of it.
        files: ['platform/kwin/script/**/*.js'],
        languageOptions: {
            globals: {
                workspace: 'readonly',
                callDBus: 'readonly',
                QTimer: 'readonly',
                kvipShared: 'readonly',
            },
        },
    },
];
