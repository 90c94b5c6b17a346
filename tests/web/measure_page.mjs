// The page's figures, measured in headless Chromium (not a test: nothing is
// asserted): the tables' first build as the page reports it, in fresh pages,
// and warm; a frame at 320 x 200 and at 1280 x 800, in loops of the module's
// draw and as the page reports its own frames; the page's weight.
//
// node measure_page.mjs [PAGE_FOLDER] [--screenshot FILE], after make web and
// npm ci; --screenshot also saves the page flying at 1000 x 700, as
// docs/web-page.png is. CHROMIUM
// as for the tests.
import { readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './chromium.mjs';
import { serveFolder } from './static_server.mjs';

const repository = resolve(fileURLToPath(import.meta.url), '../../..');
const args = process.argv.slice(2);
const shotAt = args.indexOf('--screenshot');
const screenshot = shotAt >= 0 ? args.splice(shotAt, 2)[1] : null;
if (screenshot === undefined)
    throw new Error('--screenshot needs a file name');
const pageFolder = resolve(args[0] ?? process.env.CONICARR_WEB_PAGE ?? join(repository, 'build-web/page'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serveFolder(pageFolder);
const browser = await launchChromium();

async function open(viewport) {
    const context = await browser.newContext({ viewport, deviceScaleFactor: 1 });
    const page = await context.newPage();
    await page.goto(`${server.origin}/`);
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    return { context, page };
}

const firstBuilds = [];
for (let run = 0; run < 11; ++run) {
    const { context, page } = await open({ width: 1000, height: 700 });
    const info = await page.locator('#tables-info').textContent();
    firstBuilds.push(Number(info.match(/in (\d+\.\d) ms/)[1]));
    await context.close();
}

// The module on its own, in a page of its own origin: warm builds, and
// draws at scale 1 and 4 after a warm-up.
const { context, page } = await open({ width: 1000, height: 700 });
const loops = await page.evaluate(async () => {
    const wasm = await (await import('./conic_web.js')).default();
    const builds = [];
    for (let run = 0; run < 101; ++run) {
        const started = performance.now();
        wasm._conic_web_build();
        builds.push(performance.now() - started);
    }
    const frames = {};
    for (const scale of [1, 4]) {
        for (let n = 0; n < 200; ++n)
            wasm._conic_web_draw(n, n, 2, scale);
        const started = performance.now();
        for (let n = 0; n < 2000; ++n)
            wasm._conic_web_draw(n, n, 2, scale);
        frames[scale] = (performance.now() - started) / 2000;
    }
    return { builds, frames };
});
await context.close();

// The page's own frames: the mean it shows of 60, read after 300 frames.
const shown = {};
for (const [name, viewport] of [['320 x 200', { width: 650, height: 420 }], ['1280 x 800', { width: 1620, height: 1000 }]]) {
    const opened = await open(viewport);
    await opened.page.waitForFunction(() => Number(document.getElementById('tunnel').dataset.frames) >= 300, null,
        { timeout: 60000 });
    shown[name] = await opened.page.locator('#frame-info').textContent();
    await opened.context.close();
}

if (screenshot) {
    const opened = await open({ width: 1000, height: 700 });
    await opened.page.waitForFunction(() => Number(document.getElementById('tunnel').dataset.frames) >= 90);
    await opened.page.screenshot({ path: resolve(screenshot) });
    await opened.context.close();
}

await browser.close();
await server.close();

const weight = readdirSync(pageFolder).map((file) => [file, statSync(join(pageFolder, file)).size]);
console.log(`tables, first build in a fresh page (median of ${firstBuilds.length}): ${median(firstBuilds)} ms ` +
    `(${Math.min(...firstBuilds)} to ${Math.max(...firstBuilds)})`);
console.log(`tables, warm (median of 101 builds): ${median(loops.builds).toFixed(2)} ms`);
console.log(`a frame drawn by the module, 320 x 200: ${loops.frames[1].toFixed(3)} ms; ` +
    `1280 x 800: ${loops.frames[4].toFixed(3)} ms (means of 2000)`);
for (const [name, text] of Object.entries(shown))
    console.log(`the page at ${name}: ${text}`);
console.log(`weight: ${weight.map(([file, size]) => `${file} ${size}`).join(', ')}; ` +
    `${weight.reduce((sum, [, size]) => sum + size, 0)} bytes in all`);
