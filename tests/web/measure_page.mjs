// The page's figures, measured in headless Chromium (not a test: nothing is
// asserted): the tables' first build as the page reports it, in fresh
// pages, and warm; the first frame's time from navigation; the module's
// draw of a frame; the main thread's time per frame while the tunnel flies,
// at 1000 x 700 and 1920 x 1080 with a device scale factor of 1 and at
// 1920 x 1080 with a real one of 2 (--force-device-scale-factor, the window
// that size, no emulated viewport); the page's weight and the single file's.
//
// node measure_page.mjs [PAGE_FOLDER] [--against OTHER_FOLDER] [--rounds N]
//     [--screenshot FILE] [--fullscreen-screenshot FILE]
// after make web and npm ci. --against measures another build's page (its
// make web folder) beside this one, in alternated rounds of fresh pages, so
// that both meet the same load on a shared machine, and prints each one's
// median and range and the ratio of the medians. --screenshot saves the page
// flying at 1000 x 700, as docs/web-page.png is; --fullscreen-screenshot the
// same in fullscreen, the controls hidden, as docs/web-page-fullscreen.png
// is. Pages open with ?test, for the count of frames drawn, which the page
// keeps only then. CHROMIUM as for the tests.
import { existsSync, readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './chromium.mjs';
import { serveFolder } from './static_server.mjs';

const repository = resolve(fileURLToPath(import.meta.url), '../../..');
const args = process.argv.slice(2);
function option(name) {
    const at = args.indexOf(name);
    if (at < 0)
        return null;
    const [, value] = args.splice(at, 2);
    if (value === undefined)
        throw new Error(`${name} needs a value`);
    return value;
}
const screenshot = option('--screenshot');
const fullscreenShot = option('--fullscreen-screenshot');
const againstFolder = option('--against');
const rounds = Number(option('--rounds') ?? 7);
const pageFolder = resolve(args[0] ?? process.env.CONICARR_WEB_PAGE ?? join(repository, 'build-web/page'));
const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const range = (values) => `${Math.min(...values).toFixed(2)} to ${Math.max(...values).toFixed(2)}`;

const server = await serveFolder(pageFolder);
const against = againstFolder ? await serveFolder(resolve(againstFolder)) : null;
const browser = await launchChromium();

async function open(viewport, origin = server.origin) {
    const context = await browser.newContext({ viewport, deviceScaleFactor: 1 });
    const page = await context.newPage();
    await page.goto(`${origin}/?test`);
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    return { context, page };
}

// Fresh pages: the first build as the page says it, and the first frame's
// mark, from the start of the navigation.
const firstBuilds = [];
const firstFrames = [];
for (let run = 0; run < 11; ++run) {
    const { context, page } = await open({ width: 1000, height: 700 });
    const info = await page.locator('#tables-info').textContent();
    firstBuilds.push(Number(info.match(/in (\d+\.\d) ms/)[1]));
    await page.waitForFunction(() => performance.getEntriesByName('first frame').length);
    firstFrames.push(await page.evaluate(() => performance.getEntriesByName('first frame')[0].startTime));
    await context.close();
}

// The module on its own: warm builds, and draws after a warm-up.
const { context, page } = await open({ width: 1000, height: 700 });
const loops = await page.evaluate(async () => {
    const wasm = await (await import('./conic_web.js')).default();
    const builds = [];
    for (let run = 0; run < 101; ++run) {
        const started = performance.now();
        wasm._conic_web_build();
        builds.push(performance.now() - started);
    }
    // Each drawing, fogged or not, after a warm-up of its own.
    const draw = (fogged) => {
        for (let n = 0; n < 200; ++n)
            wasm._conic_web_draw(n, n, 2, fogged, 1, 0);
        const started = performance.now();
        for (let n = 0; n < 2000; ++n)
            wasm._conic_web_draw(n, n, 2, fogged, 1, 0);
        return (performance.now() - started) / 2000;
    };
    return { builds, draw: draw(0), fogged: draw(1) };
});
await context.close();

// The main thread's time per frame drawn, flying: the renderer's task time
// (CDP's TaskDuration) over 3 s, divided by the frames the page drew then;
// this page with its fog, on by default, and without (?fog=off), and a
// bare page that only puts an image each frame.
const sizes = [
    { name: '1000 x 700, scale factor 1', args: ['--window-size=1000,700', '--force-device-scale-factor=1'] },
    { name: '1920 x 1080, scale factor 1', args: ['--window-size=1920,1080', '--force-device-scale-factor=1'] },
    { name: '1920 x 1080, scale factor 2', args: ['--window-size=1920,1080', '--force-device-scale-factor=2'] },
];
// The least a page can do for the same picture: ask for frames and put a
// 320 x 200 image each, shown enlarged by the same whole factor.
const barePage = `<!doctype html><html lang="en"><title>bare</title>
<style>body { margin: 0; background: #000; } canvas { image-rendering: pixelated; }</style>
<canvas width="320" height="200"></canvas><script>
const canvas = document.querySelector('canvas');
const factor = Math.max(1, Math.floor(Math.min(innerWidth * devicePixelRatio / 320, innerHeight * devicePixelRatio / 200)));
canvas.style.width = 320 * factor / devicePixelRatio + 'px';
canvas.style.height = 200 * factor / devicePixelRatio + 'px';
const context = canvas.getContext('2d', { alpha: false });
const image = new ImageData(320, 200);
window.bareFrames = 0;
const tick = () => {
    image.data[(window.bareFrames % 64000) * 4] ^= 255;
    context.putImageData(image, 0, 0);
    ++window.bareFrames;
    requestAnimationFrame(tick);
};
requestAnimationFrame(tick);
</script></html>`;
const pages = [{ name: 'this page', origin: server.origin, query: '?test' },
    { name: 'this page without fog', origin: server.origin, query: '?test&fog=off' },
    { name: 'a bare page putting a 320 x 200 image', origin: server.origin, query: 'bare.html', bare: true },
    ...(against ? [{ name: 'the other', origin: against.origin, query: '?test' }] : [])];
async function mainThreadPerFrame(sized, { origin, query, bare }) {
    const context = await sized.newContext({ viewport: null });
    if (bare)
        await context.route('**/bare.html', (route) => route.fulfill({ contentType: 'text/html', body: barePage }));
    const page = await context.newPage();
    const session = await context.newCDPSession(page);
    await session.send('Performance.enable');
    await page.goto(`${origin}/${query}`);
    await page.waitForFunction(`(${framesDrawn})() >= 60`);
    const read = async () => {
        const { metrics } = await session.send('Performance.getMetrics');
        const frames = await page.evaluate(`(${framesDrawn})()`);
        return { task: metrics.find((metric) => metric.name === 'TaskDuration').value, frames, at: performance.now() };
    };
    const start = await read();
    await page.waitForTimeout(3000);
    const end = await read();
    const device = await page.evaluate(() => [innerWidth * devicePixelRatio, innerHeight * devicePixelRatio]);
    await context.close();
    const frames = end.frames - start.frames;
    return { perFrame: ((end.task - start.task) * 1000) / frames, rate: frames / ((end.at - start.at) / 1000),
        busy: (end.task - start.task) / ((end.at - start.at) / 1000), device };
}
// The frames a page has drawn: this page keeps the count in its handle,
// earlier ones on the canvas.
const framesDrawn = `() => window.tunnelPage?.place?.().frames ?? window.bareFrames ??
    Number(document.getElementById('tunnel').dataset.frames)`;
const costs = [];
for (const size of sizes) {
    const sized = await launchChromium(size.args);
    const samples = pages.map(() => []);
    for (let round = 0; round < rounds; ++round) {
        // Alternated, and each round's order the other way round to the last.
        const order = round % 2 ? [...pages.keys()].reverse() : [...pages.keys()];
        for (const which of order)
            samples[which].push(await mainThreadPerFrame(sized, pages[which]));
    }
    await sized.close();
    costs.push({ size, samples });
}

if (screenshot) {
    const opened = await open({ width: 1000, height: 700 });
    await opened.page.waitForFunction(`(${framesDrawn})() >= 90`);
    await opened.page.screenshot({ path: resolve(screenshot) });
    await opened.context.close();
}
if (fullscreenShot) {
    const opened = await open({ width: 1000, height: 700 });
    await Promise.all([
        opened.page.evaluate(() => new Promise((done) => document.addEventListener('fullscreenchange', done, { once: true }))),
        opened.page.getByRole('button', { name: 'Fullscreen' }).click(),
    ]);
    const drawn = await opened.page.evaluate(`(${framesDrawn})()`);
    await opened.page.waitForFunction(`(${framesDrawn})() >= ${drawn + 90}`);
    await opened.page.screenshot({ path: resolve(fullscreenShot) });
    await opened.context.close();
}

await browser.close();
await server.close();
await against?.close();

const weight = readdirSync(pageFolder).map((file) => [file, statSync(join(pageFolder, file)).size]);
const single = join(pageFolder, '../conicarr-tunnel.html');
console.log(`tables, first build in a fresh page (median of ${firstBuilds.length}): ${median(firstBuilds)} ms ` +
    `(${Math.min(...firstBuilds)} to ${Math.max(...firstBuilds)})`);
console.log(`tables, warm (median of 101 builds): ${median(loops.builds).toFixed(2)} ms`);
console.log(`first frame, from the start of the navigation (median of ${firstFrames.length}): ` +
    `${median(firstFrames).toFixed(1)} ms (${range(firstFrames)})`);
console.log(`a 320 x 200 frame drawn by the module (the mean of 2000): ${loops.draw.toFixed(3)} ms, ` +
    `fogged ${loops.fogged.toFixed(3)} ms`);
for (const { size, samples } of costs) {
    const lines = samples.map((list, which) => {
        const perFrame = list.map((sample) => sample.perFrame);
        const busy = list.map((sample) => sample.busy * 100);
        return `${pages[which].name} ${median(perFrame).toFixed(3)} ms (${range(perFrame)}), ` +
            `main thread ${median(busy).toFixed(1)}% busy, ${median(list.map((sample) => sample.rate)).toFixed(0)} frames/s, ` +
            `${list[0].device.join(' x ')} device pixels`;
    });
    const perFrame = (which) => median(samples[which].map((s) => s.perFrame));
    const ratio = `; this / the bare page: ${(perFrame(0) / perFrame(2)).toFixed(2)}` +
        (against ? `; the other / this: ${(perFrame(3) / perFrame(0)).toFixed(2)}` : '');
    console.log(`main thread per frame at ${size.name}, median of ${rounds}: ${lines.join('; ')}${ratio}`);
}
console.log(`weight: ${weight.map(([file, size]) => `${file} ${size}`).join(', ')}; ` +
    `${weight.reduce((sum, [, size]) => sum + size, 0)} bytes in all` +
    (existsSync(single) ? `; conicarr-tunnel.html ${statSync(single).size} bytes` : ''));
