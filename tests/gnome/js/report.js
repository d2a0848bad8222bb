'use strict';
// Prints the cases' outcome in TAP form and gives the exit status.
/* exported report */

function report(variant, results) {
    print(`1..${results.length}`);
    results.forEach(({name, ok, error}, i) => {
        print(`${ok ? 'ok' : 'not ok'} ${i + 1} - ${variant}: ${name}`);
        if (!ok)
            print(
                error
                    .split('\n')
                    .map(line => `# ${line}`)
                    .join('\n'),
            );
    });
    const failed = results.filter(r => !r.ok).length;
    if (results.length === 0 || failed > 0) printerr(`${failed} of ${results.length} cases failed`);
    return results.length > 0 && failed === 0 ? 0 : 1;
}
