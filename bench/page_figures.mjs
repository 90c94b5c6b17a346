// The web page's figures, for the README to quote: the tables built in the
// browser (the first build as the page reports it at load, then warm), a
// frame at 320 x 200 and at 1280 x 800 (as the page reports its own frames,
// and the module's draw alone), the bytes of every file in the page folder,
// and, when build/bench/conic_bench is there, the native build and portable
// kernel beside them. Nothing is asserted.
//
// node bench/page_figures.mjs [PAGE_DIR] [--screenshot FILE]
//
// PAGE_DIR is the built page, build-web/page by default (make web); the
// browser is /usr/bin/chromium (or CHROMIUM) driven by the playwright-core
// of tests/web (npm ci there). --screenshot FILE also saves the page flying
// at 1000 x 700, as docs/web-page.png is.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { cpus } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serveFolder } from '../tests/web/static_server.mjs';

const repository = resolve(fileURLToPath(import.meta.url), '../..');
const { chromium } = createRequire(join(repository, 'tests/web/package.json'))('playwright-core');

const args = process.argv.slice(2);
const shotAt = args.indexOf('--screenshot');
const screenshot = shotAt >= 0 ? args.splice(shotAt, 2)[1] : null;
if (screenshot === undefined)
    throw new Error('--screenshot needs a file name');
const pageFolder = resolve(args[0] ?? join(repository, 'build-web/page'));
const machine = readFileSync('/proc/cpuinfo', 'utf8').match(/^model name\s*:\s*(.*)$/m)?.[1] ?? 'unknown CPU';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${Math.min(...values).toFixed(2)} to ${Math.max(...values).toFixed(2)}`;

const server = await serveFolder(pageFolder);
const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
});
const version = browser.version();

async function open(viewport) {
    const context = await browser.newContext({ viewport, deviceScaleFactor: 1 });
    const page = await context.newPage();
    await page.goto(`${server.origin}/`);
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    return { context, page };
}

// The first build, as each fresh page says it took at load.
const firstBuilds = [];
for (let run = 0; run < 11; ++run) {
    const { context, page } = await open({ width: 1000, height: 700 });
    firstBuilds.push(Number((await page.locator('#tables-info').textContent()).match(/in ([\d.]+) ms/)[1]));
    await context.close();
}

// Warm builds and draws: the page keeps its module to itself, so these call
// a second instance of the same conic_web.js and wasm, made in the page.
// The browser's clock is coarse (0.1 ms), so each draw figure is a batch of
// 20 draws divided by 20.
const { context, page } = await open({ width: 1000, height: 700 });
const module = await page.evaluate(async () => {
    const wasm = await (await import('./conic_web.js')).default();
    wasm._conic_web_build();
    const builds = [];
    for (let run = 0; run < 31; ++run) {
        const started = performance.now();
        wasm._conic_web_build();
        builds.push(performance.now() - started);
    }
    const draws = {};
    for (const scale of [1, 4]) {
        for (let n = 0; n < 100; ++n)
            wasm._conic_web_draw(n, n, 2, scale);
        draws[scale] = [];
        for (let batch = 0; batch < 101; ++batch) {
            const started = performance.now();
            for (let n = 0; n < 20; ++n)
                wasm._conic_web_draw(batch + n, 3 * n, 2, scale);
            draws[scale].push((performance.now() - started) / 20);
        }
    }
    return { builds, draws };
});
await context.close();

// The page's own frames: it shows the mean draw and putImageData time of
// each 60 frames; 15 such means, after the first, at a viewport whose view
// holds 320 x 200 once (scale 1) or 1280 x 800 (scale 4).
const framed = [];
for (const { size, viewport } of [{ size: '320 x 200', viewport: { width: 620, height: 420 } },
    { size: '1280 x 800', viewport: { width: 1600, height: 1000 } }]) {
    const { context, page } = await open(viewport);
    const scale = Number(await page.locator('#tunnel').getAttribute('data-scale'));
    const drawn = [];
    const shown = [];
    let last = '';
    let frameInfo = '';
    while (drawn.length < 16) {
        await page.waitForFunction((before) => {
            const text = document.getElementById('frame-info').textContent;
            return text && text !== before;
        }, last, { timeout: 60000 });
        last = frameInfo = await page.locator('#frame-info').textContent();
        const [, draw, show] = frameInfo.match(/drawn in ([\d.]+) ms, shown in ([\d.]+) ms/);
        drawn.push(Number(draw));
        shown.push(Number(show));
    }
    framed.push({ size, viewport, scale, frameInfo, drawn: drawn.slice(1), shown: shown.slice(1) });
    await context.close();
}

if (screenshot) {
    const { context, page } = await open({ width: 1000, height: 700 });
    await page.waitForFunction(() => Number(document.getElementById('tunnel').dataset.frames) >= 90);
    await page.screenshot({ path: resolve(screenshot) });
    await context.close();
}

await browser.close();
await server.close();

console.log(`machine: ${machine}, ${cpus().length} CPUs; browser: headless Chromium ${version}`);
console.log(`tables, first build at load as the page reports it: median ${median(firstBuilds).toFixed(1)} ms of ` +
    `${firstBuilds.length} fresh pages (${range(firstBuilds)})`);
console.log(`tables, warm build by a second instance of the page's module: ` +
    `median ${median(module.builds).toFixed(2)} ms of ${module.builds.length} builds (${range(module.builds)})`);
for (const [scale, size] of [[1, '320 x 200'], [4, '1280 x 800']])
    console.log(`a frame of ${size} drawn by the module alone (no canvas): ` +
        `median ${median(module.draws[scale]).toFixed(3)} ms of ${module.draws[scale].length} batches of 20 draws`);
for (const { size, viewport, scale, frameInfo, drawn, shown } of framed) {
    console.log(`the page flying at ${size} (viewport ${viewport.width} x ${viewport.height}, scale ${scale}): ` +
        `drawn in median ${median(drawn).toFixed(2)} ms, ` +
        `shown (putImageData) in median ${median(shown).toFixed(2)} ms, of ${drawn.length} means of 60 frames each`);
    console.log(`  the page's last line: ${frameInfo}`);
}
const weight = readdirSync(pageFolder).sort().map((file) => [file, statSync(join(pageFolder, file)).size]);
console.log(`page weight in ${pageFolder}: ${weight.map(([file, size]) => `${file} ${size}`).join(', ')}; ` +
    `${weight.reduce((sum, [, size]) => sum + size, 0)} bytes in all, uncompressed`);

const bench = join(repository, 'build/bench/conic_bench');
if (existsSync(bench)) {
    const output = execFileSync(bench, ['--benchmark_filter=BM_portableKernel|BM_buildConicTables',
        '--benchmark_repetitions=5', '--benchmark_report_aggregates_only=true'],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    console.log('native, build/bench/conic_bench (same machine):');
    for (const line of output.split('\n').filter((line) => /^kernel:|_median|first call/.test(line)))
        console.log(`  ${line}`);
} else {
    console.log('native: build/bench/conic_bench is not built, so no native figures (cmake --build build)');
}
if (screenshot)
    console.log(`screenshot: ${screenshot}, ${statSync(screenshot).size} bytes`);
