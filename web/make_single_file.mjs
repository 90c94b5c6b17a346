// node make_single_file.mjs SOURCE_DIR MODULE_JS OUTPUT: the page in one
// HTML file that runs opened from disk, where browsers load no module script
// from another file and fetch nothing. The style sheet goes inline; the
// scripts become one inline module: textures.js, then MODULE_JS (emscripten's
// module with the wasm inline as base64), then tunnel.js, their imports and
// exports turned into plain names. Comment lines and indentation go, as the
// file has to stay small. Each change must apply exactly where it is meant
// to, or the build stops.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [source, moduleFile, output] = process.argv.slice(2);
if (!output) {
    console.error('usage: make_single_file.mjs SOURCE_DIR MODULE_JS OUTPUT');
    process.exit(2);
}
const read = (name) => readFileSync(join(source, name), 'utf8');

function replaceOnce(text, from, to, where) {
    const at = text.indexOf(from);
    if (at < 0 || text.indexOf(from, at + 1) >= 0)
        throw new Error(`make_single_file.mjs: ${where}: expected ${JSON.stringify(from)} exactly once`);
    return text.slice(0, at) + to + text.slice(at + from.length);
}

// Whole-line comments and indentation only: a line keeps its code, so no
// statement runs into the next.
const strip = (code) => code.split('\n').map((line) => line.trim())
    .filter((line) => line && !line.startsWith('//')).join('\n');
const stripCss = (css) => css.replace(/\/\*[\s\S]*?\*\//g, '').split('\n').map((line) => line.trim())
    .filter(Boolean).join('\n');

let textures = read('textures.js');
textures = replaceOnce(textures, 'export const builtInTextures', 'const builtInTextures', 'textures.js');
let tunnel = read('tunnel.js');
tunnel = replaceOnce(tunnel, "import { builtInTextures } from './textures.js';\n", '', 'tunnel.js');
tunnel = replaceOnce(tunnel, "await import('./conic_web.js')", '{ default: loadConicModule }', 'tunnel.js');
let module = readFileSync(moduleFile, 'utf8');
module = replaceOnce(module, 'export default loadConicModule;', '', moduleFile);

// textures.js keeps its names to itself, as it did as a module of its own.
const script = [
    `const { builtInTextures } = (() => {\n${strip(textures)}\nreturn { builtInTextures };\n})();`,
    module.trim(),
    strip(tunnel),
].join('\n');
for (const [name, code] of [['textures.js', textures], ['tunnel.js', tunnel], [moduleFile, module]]) {
    if (/^\s*(import|export)\b/m.test(code))
        throw new Error(`make_single_file.mjs: ${name} still imports or exports`);
}
if (script.includes('</script'))
    throw new Error('make_single_file.mjs: the script would end the HTML element early');

let html = read('index.html');
html = replaceOnce(html, '<link rel="stylesheet" href="style.css">', `<style>\n${stripCss(read('style.css'))}\n</style>`,
    'index.html');
html = html.replace(/<script>[\s\S]*?<\/script>/, () => `<script type="module">\n${script}\n</script>`);
if (!html.includes('<script type="module">') || html.includes('tunnel.js'))
    throw new Error('make_single_file.mjs: index.html\'s loader was not replaced');
writeFileSync(output, html);
