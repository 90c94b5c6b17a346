// node copy_stripped.mjs IN OUT [FILE...]: a script or style sheet of the
// page as it is served, its whole-line comments and indentation gone, as the
// page's folder has to stay small. A line keeps its code, so no statement
// runs into the next; the page in one file strips its parts the same way.
// The FILEs, the folder's, go into the service worker's list of them.
import { readFileSync, writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

export const strip = (code) => code.split('\n').map((line) => line.trim())
    .filter((line) => line && !line.startsWith('//')).join('\n') + '\n';
export const stripCss = (css) => css.replace(/\/\*[\s\S]*?\*\//g, '').split('\n').map((line) => line.trim())
    .filter(Boolean).join('\n') + '\n';

// Run, not imported by make_single_file.mjs.
if (import.meta.url === pathToFileURL(process.argv[1]).href) {
    const [from, to, ...files] = process.argv.slice(2);
    let text = readFileSync(from, 'utf8');
    if (files.length) {
        const list = 'const pageFiles = [];';
        if (!text.includes(list))
            throw new Error(`copy_stripped.mjs: ${from} has no "${list}" for the files`);
        text = text.replace(list, `const pageFiles = ${JSON.stringify(files)};`);
    }
    writeFileSync(to, (from.endsWith('.css') ? stripCss : strip)(text));
}
