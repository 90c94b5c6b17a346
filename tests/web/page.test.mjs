// The built page in headless Chromium, served from loopback, against the
// native build: the tables and the download against conicarr's file, frames
// against the library's renderer, the controls through a controlled clock,
// the user's files, and a browser without WebAssembly. Every page must log
// no console error, throw nothing uncaught and ask nothing of another origin.
//
// CONICARR_WEB_PAGE is the built page (make web: build-web/page);
// CONICARR_NATIVE_BUILD a native build with conicarr and tests/tunnel_frame
// (build-c); CHROMIUM the browser, else chromium found on PATH.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './chromium.mjs';
import { serveFolder } from './static_server.mjs';
import { crc32, makePng, seededTexture } from './test_files.mjs';

const repository = resolve(fileURLToPath(import.meta.url), '../../..');
const pageFolder = resolve(process.env.CONICARR_WEB_PAGE ?? join(repository, 'build-web/page'));
const nativeBuild = resolve(process.env.CONICARR_NATIVE_BUILD ?? join(repository, 'build-c'));
const arrayBytes = 128000;
const tableCells = 64000;

let server;
let browser;
let work;
let conicarrFile;  // what the native conicarr wrote

before(async () => {
    work = mkdtempSync(join(tmpdir(), 'conicarr-web-'));
    execFileSync(join(nativeBuild, 'conicarr'), { cwd: work, stdio: 'ignore' });
    conicarrFile = readFileSync(join(work, 'conicarr.arr'));
    assert.equal(conicarrFile.length, arrayBytes);
    server = await serveFolder(pageFolder);
    browser = await launchChromium();
});

after(async () => {
    await browser?.close();
    await server?.close();
    if (work)
        rmSync(work, { recursive: true, force: true });
});

// A fresh page with a watch on it: closePage fails the test on any console
// error, uncaught exception or request that leaves the page's origin.
async function openPage({ on = browser, viewport = { width: 1000, height: 700 }, clock = false } = {}) {
    const context = await on.newContext({ viewport, deviceScaleFactor: 1, acceptDownloads: true });
    const problems = [];
    await context.route('**/*', (route) => {
        const url = route.request().url();
        if (new URL(url).origin === server.origin)
            return route.continue();
        problems.push(`request to ${url}`);
        return route.abort();
    });
    const page = await context.newPage();
    page.on('console', (message) => {
        if (message.type() === 'error')
            problems.push(`console error: ${message.text()}`);
    });
    page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
    if (clock)
        await page.clock.install({ time: 0 });
    await page.goto(`${server.origin}/`);
    await page.waitForFunction(() => document.documentElement.dataset.state);
    return { page, context, problems };
}

async function closePage({ context, problems }) {
    await context.close();
    assert.deepEqual(problems, [], 'the page logged an error, threw, or asked another origin');
}

const toBase64 = (bytes) => Buffer.from(bytes).toString('base64');

// In the page: bytes as base64, a chunk at a time (a JS array of a large
// frame takes seconds to come across).
const pageBase64 = `(bytes) => {
    let text = '';
    for (let at = 0; at < bytes.length; at += 32768)
        text += String.fromCharCode.apply(null, bytes.subarray(at, at + 32768));
    return btoa(text);
}`;

async function pageTables(page, which) {
    const base64 = await page.evaluate(`(${pageBase64})(tunnelPage.${which}())`);
    return Buffer.from(base64, 'base64');
}

// The canvas's own pixels, as the browser shows them.
// The file a download started by act() saves: its name and its bytes.
async function downloadBy(page, act) {
    const [download] = await Promise.all([page.waitForEvent('download'), act()]);
    return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

async function canvasPixels(page) {
    const { width, height, scale, base64 } = await page.evaluate(`(() => {
        const canvas = document.getElementById('tunnel');
        const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        return { width: canvas.width, height: canvas.height, scale: Number(canvas.dataset.scale),
                 base64: (${pageBase64})(new Uint8Array(pixels.buffer)) };
    })()`);
    return { width, height, scale, pixels: Buffer.from(base64, 'base64') };
}

async function setTexture(page, rgba) {
    await page.evaluate((base64) => {
        tunnelPage.setTexture(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    }, toBase64(rgba));
}

// Drops a file on the tunnel as a user would drag one from elsewhere.
async function dropFile(page, { name, mimeType, buffer }) {
    await page.evaluate(async ([name, type, base64]) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const dataTransfer = new DataTransfer();
        dataTransfer.items.add(new File([bytes], name, { type }));
        document.getElementById('view').dispatchEvent(new DragEvent('drop', { dataTransfer, bubbles: true, cancelable: true }));
    }, [name, mimeType, toBase64(buffer)]);
}

function nativeFrame(tablesFile, texture, turn, move, rowsPerDepth, scale) {
    const textureFile = join(work, 'texture.rgba');
    const frameFile = join(work, 'frame.rgba');
    writeFileSync(textureFile, texture);
    execFileSync(join(nativeBuild, 'tests/tunnel_frame'),
        [tablesFile, textureFile, turn, move, rowsPerDepth, scale, frameFile].map(String));
    return readFileSync(frameFile);
}

function firstDifference(actual, expected, width) {
    for (let at = 0; at < Math.max(actual.length, expected.length); at += 4) {
        if (actual.readUInt32BE(at) !== expected.readUInt32BE(at)) {
            const pixel = at / 4;
            return `pixel (${pixel % width}, ${Math.floor(pixel / width)}): page ` +
                `${actual.subarray(at, at + 4).toString('hex')}, native ${expected.subarray(at, at + 4).toString('hex')}`;
        }
    }
    return 'none';
}

function assertSameFrame(shown, expected) {
    assert.equal(shown.pixels.length, expected.length, 'the frame sizes differ');
    if (!shown.pixels.equals(expected))
        assert.fail(`the page's frame differs from the native renderer's: ${firstDifference(shown.pixels, expected, shown.width)}`);
}

// The first 128,000 bytes of a made-up array file: angle and depth tables
// from a formula that no real table follows.
function madeUpTables() {
    const tables = Buffer.alloc(arrayBytes);
    for (let cell = 0; cell < tableCells; ++cell) {
        const x = cell % 320;
        const y = Math.floor(cell / 320);
        tables[cell] = (x * 3 + y) & 255;
        tables[tableCells + cell] = (x ^ y) & 255;
    }
    return tables;
}

describe('the page in headless Chromium', () => {
    test('builds the tables that conicarr writes, shows their CRCs and downloads them byte for byte', async () => {
        const opened = await openPage();
        const { page } = opened;
        assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'ready');
        const info = await page.locator('#tables-info').textContent();
        assert.match(info, /angle CRC 0xD0C023BD, depth CRC 0xB330B699/);
        assert.match(info, /built here in \d+\.\d ms/);
        assert.ok((await pageTables(page, 'builtTables')).equals(conicarrFile), 'the built tables differ from conicarr.arr');

        const downloaded = await downloadBy(page, () => page.getByRole('button', { name: 'Download conicarr.arr' }).click());
        assert.equal(downloaded.name, 'conicarr.arr');
        assert.equal(downloaded.bytes.length, arrayBytes);
        assert.ok(downloaded.bytes.equals(conicarrFile), 'the download differs from conicarr.arr');
        await closePage(opened);

        // The page asked for its own files and nothing else.
        const own = new Set(['/', '/style.css', '/tunnel.js', '/textures.js', '/conic_web.js', '/conic_web.wasm']);
        assert.deepEqual(server.requested.filter((path) => !own.has(path)), []);
    });

    // The page picks the scale from its area: a small window gets one pixel
    // per cell, a larger one several. Negative and large offsets wrap.
    const frameCases = [
        { viewport: { width: 560, height: 420 }, turn: 0, move: 0, seed: 1 },
        { viewport: { width: 1000, height: 700 }, turn: 37, move: 201, seed: 2 },
        { viewport: { width: 1400, height: 1000 }, turn: -1, move: 300, seed: 3 },
    ];
    test('draws each frame as the native renderer does, pixel for pixel', async () => {
        const scales = new Set();
        for (const { viewport, turn, move, seed } of frameCases) {
            const opened = await openPage({ viewport });
            const { page } = opened;
            const texture = seededTexture(seed);
            await setTexture(page, texture);
            await page.evaluate(([t, m]) => tunnelPage.showAt(t, m), [turn, move]);
            const shown = await canvasPixels(page);
            const rowsPerDepth = await page.evaluate(() => tunnelPage.rowsPerDepth);
            scales.add(shown.scale);
            assert.equal(shown.width, 320 * shown.scale);
            assertSameFrame(shown, nativeFrame(join(work, 'conicarr.arr'), texture, turn, move, rowsPerDepth, shown.scale));
            // Shown as large as the area allows at 320 x 200's shape, every
            // texel a sharp block however it is stretched.
            const fit = await page.evaluate(() => {
                const canvas = document.getElementById('tunnel').getBoundingClientRect();
                const area = document.getElementById('view').getBoundingClientRect();
                return { canvas: [canvas.width, canvas.height], area: [area.width, area.height],
                         rendering: getComputedStyle(document.getElementById('tunnel')).imageRendering };
            });
            const [width, height] = fit.canvas;
            assert.ok(Math.abs(width / height - 1.6) < 0.01, `the canvas is ${width} x ${height}`);
            assert.ok(width <= fit.area[0] + 0.5 && height <= fit.area[1] + 0.5 &&
                      (Math.abs(width - fit.area[0]) < 0.5 || Math.abs(height - fit.area[1]) < 0.5),
                      `the canvas, ${width} x ${height}, does not fill its area of ${fit.area.join(' x ')}`);
            assert.match(fit.rendering, /^(pixelated|crisp-edges)$/, 'the canvas is smoothed when stretched');
            await closePage(opened);
        }
        assert.ok(scales.has(1) && scales.size >= 2, `the cases drew at scales ${[...scales]} only`);
    });

    // A second's step, mod 256, against the speed's: a counted second ends on
    // a frame, so it may take in a frame more or less (at 50 frames a second
    // or more), and both of its readings are floored.
    const nearStep = (step, wanted) => {
        const off = Math.min(Math.abs(step - wanted), 256 - Math.abs(step - wanted));
        return off <= Math.ceil(Math.min(wanted, 256 - wanted) / 50) + 1;
    };

    test('moves at the speeds set, stops when paused, and the space bar pauses and resumes', async () => {
        const opened = await openPage({ clock: true });
        const { page } = opened;
        const position = () => page.evaluate(() => {
            const { turn, move, frames } = document.getElementById('tunnel').dataset;
            return { turn: Number(turn), move: Number(move), frames: Number(frames) };
        });
        // How far one simulated second takes the tunnel, mod 256.
        const oneSecond = async () => {
            const before = await position();
            await page.clock.runFor(1000);
            const now = await position();
            return { turn: (now.turn - before.turn + 256) % 256, move: (now.move - before.move + 256) % 256,
                     frames: now.frames - before.frames };
        };
        const near = (value, wanted, what) => assert.ok(nearStep(value, wanted), `${what}: ${value}, not ${wanted}`);
        const forward = page.getByLabel('Forward speed');
        const turning = page.getByLabel('Turning speed');

        await forward.fill('40');
        await turning.fill('0');
        await page.clock.runFor(100);  // the speeds take effect from the next frame
        let step = await oneSecond();
        assert.ok(step.frames >= 50, `only ${step.frames} frames drawn in a second`);
        near(step.move, 40, 'forward at 40 rows/s');
        assert.equal(step.turn, 0, 'turning at 0 columns/s');

        await forward.fill('80');
        await turning.fill('-30');
        await page.clock.runFor(100);
        step = await oneSecond();
        near(step.move, 80, 'forward at 80 rows/s');
        near(step.turn, 256 - 30, 'turning at -30 columns/s');
        assert.equal(await page.locator('#forward-value').textContent(), '80 rows/s');
        assert.equal(await page.locator('#turning-value').textContent(), '-30 columns/s');

        const pause = page.getByRole('button', { name: 'Pause' });
        await pause.click();
        assert.equal(await pause.getAttribute('aria-pressed'), 'true');
        step = await oneSecond();
        assert.deepEqual(step, { turn: 0, move: 0, frames: 0 }, 'the tunnel moved while paused');

        await page.locator('h1').click();  // the space bar from the page itself, not a button
        await page.keyboard.press('Space');
        assert.equal(await pause.getAttribute('aria-pressed'), 'false');
        await page.clock.runFor(100);
        step = await oneSecond();
        near(step.move, 80, 'forward after the space bar resumed');
        await page.keyboard.press('Space');
        assert.equal(await pause.getAttribute('aria-pressed'), 'true');
        step = await oneSecond();
        assert.deepEqual(step, { turn: 0, move: 0, frames: 0 }, 'the tunnel moved after the space bar paused it');
        await closePage(opened);
    });

    // Left half one colour, right half another: after resampling, texture
    // columns well inside each half hold that colour exactly. Each way in
    // gets colours of its own, so that the texture cannot be the last one.
    const imageCases = [
        { way: 'the file picker', name: 'halves.png', size: [48, 20], left: [200, 40, 10], right: [20, 90, 230] },
        { way: 'drag and drop', name: 'wide.png', size: [700, 9], left: [30, 220, 60], right: [250, 250, 5] },
    ];
    test('takes an image of any size as the texture, resampled to 256 x 256, by the file picker or dropped', async () => {
        for (const { way, name, size, left, right } of imageCases) {
            const opened = await openPage();
            const { page } = opened;
            const image = { name, mimeType: 'image/png', buffer: makePng(...size, (x) => (x < size[0] / 2 ? left : right)) };
            if (way === 'drag and drop')
                await dropFile(page, image);
            else
                await page.getByLabel('Your own image as the texture').setInputFiles(image);
            await page.waitForFunction(() => document.getElementById('texture').value === 'image');
            assert.equal(await page.locator('#texture option:checked').textContent(), `Your image: ${name} (${size.join(' × ')})`);
            await page.evaluate(() => tunnelPage.showAt(0, 0));
            const shown = await canvasPixels(page);
            let checked = 0;
            for (let y = 0; y < shown.height; ++y) {
                for (let x = 0; x < shown.width; ++x) {
                    const cell = Math.floor(y / shown.scale) * 320 + Math.floor(x / shown.scale);
                    const column = conicarrFile[cell];
                    const wanted = column >= 8 && column < 120 ? left : column >= 136 && column < 248 ? right : null;
                    if (!wanted)
                        continue;
                    const at = (y * shown.width + x) * 4;
                    assert.deepEqual([...shown.pixels.subarray(at, at + 3)], wanted,
                        `${way}: pixel (${x}, ${y}), texture column ${column}`);
                    ++checked;
                }
            }
            assert.ok(checked > shown.width * shown.height / 2, `${way}: only ${checked} pixels checked`);
            await closePage(opened);
        }
    });

    test('flies through a dropped array file, refuses a short one in the library\'s words, and goes back', async () => {
        const opened = await openPage();
        const { page } = opened;
        const texture = seededTexture(7);
        await setTexture(page, texture);
        // Longer than an array file: only its first 128,000 bytes count.
        const tables = madeUpTables();
        const file = Buffer.concat([tables, Buffer.alloc(777, 0xab)]);
        await dropFile(page, { name: 'made-up.arr', mimeType: '', buffer: file });
        await page.getByText('Drawing the tables of made-up.arr').waitFor();
        const hex = (n) => '0x' + n.toString(16).toUpperCase().padStart(8, '0');
        assert.match(await page.locator('#array-info').textContent(),
            new RegExp(`angle CRC ${hex(crc32(tables.subarray(0, tableCells)))}, depth CRC ${hex(crc32(tables.subarray(tableCells)))}`));
        assert.ok((await pageTables(page, 'shownTables')).equals(tables), 'the shown tables are not the file\'s first 128,000 bytes');
        await page.evaluate(() => tunnelPage.showAt(5, 9));
        const shown = await canvasPixels(page);
        const tablesFile = join(work, 'made-up.arr');
        writeFileSync(tablesFile, file);
        const rowsPerDepth = await page.evaluate(() => tunnelPage.rowsPerDepth);
        assertSameFrame(shown, nativeFrame(tablesFile, texture, 5, 9, rowsPerDepth, shown.scale));
        const whileShown = await downloadBy(page, () => page.getByRole('button', { name: 'Download conicarr.arr' }).click());
        assert.ok(whileShown.bytes.equals(conicarrFile),
            'while a file\'s tables are shown, the download is not the tables built here');

        // A short file, through the file picker: refused, the tables kept.
        await page.getByLabel('Fly through your own array file').setInputFiles({ name: 'short.arr', mimeType: 'application/octet-stream', buffer: Buffer.alloc(1000, 1) });
        await page.getByText('short.arr: file is 1000 bytes, needs 128000').waitFor();
        assert.equal(await page.getByRole('alert').textContent(), 'short.arr: file is 1000 bytes, needs 128000');
        assert.ok((await pageTables(page, 'shownTables')).equals(tables), 'a short file changed the tables');

        await page.getByRole('button', { name: 'Back to the tables built here' }).click();
        assert.ok((await pageTables(page, 'shownTables')).equals(conicarrFile), 'the built tables are not back');
        await closePage(opened);
    });

    test('is usable from the keyboard alone, every control labelled', async () => {
        const opened = await openPage({ clock: true });
        const { page } = opened;
        // A listener kept for the whole test keeps file choosers intercepted:
        // with only the one each wait adds and drops, interception is turned
        // off after each chooser and may come back only after the next key
        // press has opened one, which then goes unseen.
        page.on('filechooser', () => {});
        const chooserAfter = async (key) =>
            (await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press(key)]))[0];
        const unnamed = await page.evaluate(() => [...document.querySelectorAll('input, select, button, textarea')]
            .filter((control) => !control.closest('[hidden]'))
            .filter((control) => ![...(control.labels ?? [])].some((label) => label.textContent.trim()) &&
                                 !control.getAttribute('aria-label') &&
                                 !(control.localName === 'button' && control.textContent.trim()))
            .map((control) => control.id || control.outerHTML));
        assert.deepEqual(unnamed, [], 'controls with no name to read out');

        // Tab from the top of the page visits every control in order.
        const focused = () => page.evaluate(() => document.activeElement?.id ?? '');
        const order = [];
        for (let press = 0; press < 12; ++press) {
            await page.keyboard.press('Tab');
            order.push(await focused());
        }
        const controls = ['forward', 'turning', 'pause', 'texture', 'image-file', 'array-file', 'download'];
        assert.deepEqual(order.filter((id) => controls.includes(id)).slice(0, controls.length), controls,
            `Tab went ${order.join(', ')}`);

        const tabTo = async (id) => {
            for (let press = 0; press < 12 && (await focused()) !== id; ++press)
                await page.keyboard.press('Tab');
            assert.equal(await focused(), id);
        };
        const moveInOneSecond = async () => {
            await page.clock.runFor(100);
            const before = Number(await page.locator('#tunnel').getAttribute('data-move'));
            await page.clock.runFor(1000);
            return (Number(await page.locator('#tunnel').getAttribute('data-move')) - before + 256) % 256;
        };

        await tabTo('forward');
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('ArrowRight');
        assert.equal(await page.locator('#forward-value').textContent(), '50 rows/s');
        const moved = await moveInOneSecond();
        assert.ok(nearStep(moved, 50), `the arrow keys did not set the speed: ${moved} rows in a second, not 50`);
        await tabTo('turning');
        await page.keyboard.press('ArrowLeft');
        assert.equal(await page.locator('#turning-value').textContent(), '15 columns/s');

        // Space on the focused button presses it once; Enter presses it too.
        await tabTo('pause');
        await page.keyboard.press('Space');
        assert.equal(await page.locator('#pause').getAttribute('aria-pressed'), 'true');
        assert.equal(await moveInOneSecond(), 0, 'the tunnel moved while paused');
        await page.keyboard.press('Enter');
        assert.equal(await page.locator('#pause').getAttribute('aria-pressed'), 'false');

        // The arrow keys pick another built-in texture, and the frame shows it.
        await tabTo('texture');
        const before = (await canvasPixels(page)).pixels;
        await page.keyboard.press('ArrowDown');
        assert.equal(await page.locator('#texture').inputValue(), 'bricks');
        await page.clock.runFor(100);
        assert.ok(!(await canvasPixels(page)).pixels.equals(before), 'the frame did not change with the texture');

        // Both file pickers open from the keyboard.
        await tabTo('image-file');
        let chooser = await chooserAfter('Space');
        await chooser.setFiles({ name: 'dot.png', mimeType: 'image/png', buffer: makePng(3, 3, () => [9, 99, 199]) });
        await page.waitForFunction(() => document.getElementById('texture').value === 'image');
        await tabTo('array-file');
        chooser = await chooserAfter('Enter');
        await chooser.setFiles({ name: 'tiny.arr', mimeType: 'application/octet-stream', buffer: Buffer.alloc(10) });
        await page.getByText('tiny.arr: file is 10 bytes, needs 128000').waitFor();

        // The space bar presses a focused button rather than pausing.
        await tabTo('download');
        const downloaded = await downloadBy(page, () => page.keyboard.press('Space'));
        assert.ok(downloaded.bytes.equals(conicarrFile), 'the download differs from conicarr.arr');
        assert.equal(await page.locator('#pause').getAttribute('aria-pressed'), 'false', 'the space bar paused');
        await closePage(opened);
    });

    // This Chromium's V8 has no --noexpose_wasm any more; without its
    // compilers (--jitless) it offers no WebAssembly at all.
    test('says plainly when WebAssembly is unavailable', async () => {
        const withoutWasm = await launchChromium(['--js-flags=--jitless']);
        try {
            const opened = await openPage({ on: withoutWasm });
            const { page } = opened;
            assert.equal(await page.evaluate(() => typeof WebAssembly), 'undefined');
            assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'unavailable');
            const alert = page.getByRole('alert');
            assert.match(await alert.textContent(), /no WebAssembly/);
            assert.ok(await alert.isVisible());
            assert.ok(await page.getByRole('button', { name: 'Download conicarr.arr' }).isDisabled());
            await closePage(opened);
        } finally {
            await withoutWasm.close();
        }
    });
});
