// node make_single_file.mjs SOURCE_DIR MODULE_JS MODULE_WASM OUTPUT: the page
// in one HTML file that runs opened from disk, where browsers load no module
// script from another file and fetch nothing. The style sheet goes inline;
// the scripts become one inline module: emscripten's MODULE_JS, then each
// of the page's modules in the order they import one another, each in a
// function of its own that hands on what it exports, tunnel.js last. The
// wasm goes in gzipped, as base64, which the page unpacks with the
// browser's DecompressionStream. Comment lines and indentation go, as the
// file has to stay small. Each change must apply exactly where it is meant
// to, or the build stops.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { strip, stripCss } from './copy_stripped.mjs';

const [source, moduleFile, wasmFile, output] = process.argv.slice(2);
if (!output) {
    console.error('usage: make_single_file.mjs SOURCE_DIR MODULE_JS MODULE_WASM OUTPUT');
    process.exit(2);
}
const read = (name) => readFileSync(join(source, name), 'utf8');
const fail = (why) => {
    throw new Error(`make_single_file.mjs: ${why}`);
};

function replaceOnce(text, from, to, where) {
    const at = text.indexOf(from);
    if (at < 0 || text.indexOf(from, at + 1) >= 0)
        fail(`${where}: expected ${JSON.stringify(from)} exactly once`);
    return text.slice(0, at) + to + text.slice(at + from.length);
}

// The page's own modules, each after those it imports.
const order = ['crc32.js', 'conic_module.js', 'take_away.js', 'page_state.js', 'flight.js', 'page_view.js',
    'page_files.js', 'page_controls.js', 'test_handle.js', 'tunnel.js'];
const packed = gzipSync(readFileSync(wasmFile), { level: 9 }).toString('base64');
const parts = [replaceOnce(readFileSync(moduleFile, 'utf8'), 'export default loadConicModule;', '', moduleFile).trim()];
for (const name of order) {
    let code = read(name);
    for (const [, from] of code.matchAll(/^import .* from '\.\/(.*)';$/gm)) {
        if (!order.slice(0, order.indexOf(name)).includes(from))
            fail(`${name} imports ${from}, which does not come before it`);
    }
    code = code.replace(/^import .* from '\.\/.*';\n/gm, '');
    if (name === 'conic_module.js') {
        code = replaceOnce(code, "await import('./conic_web.js')", '{ default: loadConicModule }', name);
        code = replaceOnce(code, 'const packedWasm = null;', `const packedWasm = '${packed}';`, name);
    }
    const exported = [...code.matchAll(/^export (?:async )?(?:function|const) (\w+)/gm)].map((match) => match[1]);
    code = code.replace(/^export /gm, '');
    if (/^\s*(import|export)\b/m.test(code))
        fail(`${name} still imports or exports`);
    parts.push(name === 'tunnel.js' ? strip(code)
        : `const { ${exported.join(', ')} } = (() => {\n${strip(code)}return { ${exported.join(', ')} };\n})();`);
}
const script = parts.join('\n');
if (script.includes('</script'))
    fail('the script would end the HTML element early');

let html = read('index.html');
html = replaceOnce(html, '<link rel="stylesheet" href="style.css">', `<style>\n${stripCss(read('style.css'))}</style>`,
    'index.html');
// Opened from disk there is nothing to install, and nothing beside it to
// fetch: no manifest, the icon inline.
html = replaceOnce(html, '<link rel="manifest" href="manifest.webmanifest">\n', '', 'index.html');
html = replaceOnce(html, 'href="icon.svg"', `href="data:image/svg+xml,${encodeURIComponent(read('icon.svg').trim())}"`,
    'index.html');
html = html.replace(/<script>[\s\S]*?<\/script>/, () => `<script type="module">\n${script}\n</script>`);
if (!html.includes('<script type="module">') || html.includes('tunnel.js'))
    fail('index.html\'s loader was not replaced');
writeFileSync(output, html);
