// The built page in headless Chromium, served from loopback and opened from
// disk, against the native build: the tables and the download against
// conicarr's file, frames against the library's renderer, the flight through
// frames the test runs by hand, the user's files, the layout at phone to
// desktop sizes with real scrollbars, a real device scale factor of 2, a
// browser without WebAssembly or without its SIMD; then fullscreen, the fog
// and rows per depth against the renderer, the link, the keys, conicarr.h,
// the PNG, the recording, and a plain visit without the test handle. Every page must log no console error, throw
// nothing uncaught, ask for nothing but its own files and pass axe-core.
//
// CONICARR_WEB_PAGE is the built page folder (make web: build-web/page),
// CONICARR_WEB_SINGLE the page in one file (beside it, conicarr-tunnel.html);
// CONICARR_NATIVE_BUILD a native build with conicarr and tests/tunnel_frame
// (make: build); CHROMIUM the browser, else chromium found on PATH.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launchChromium } from './chromium.mjs';
import {
    canvasPixels, checkAxe, closePage, downloadBy, dropFile, frameTimes, openPage, pageTables, runFrames, setTexture,
} from './page_driver.mjs';
import { serveFolder } from './static_server.mjs';
import { crc32, makePng, readPng, readWebm, seededTexture } from './test_files.mjs';

const repository = resolve(fileURLToPath(import.meta.url), '../../..');
const pageFolder = resolve(process.env.CONICARR_WEB_PAGE ?? join(repository, 'build-web/page'));
const singleFile = resolve(process.env.CONICARR_WEB_SINGLE ?? join(pageFolder, '../conicarr-tunnel.html'));
const nativeBuild = resolve(process.env.CONICARR_NATIVE_BUILD ?? join(repository, 'build'));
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

// With ?test, the page's handle for tests; the fog off unless a test asks
// for it, so that each pixel is the texel itself.
const testQuery = '?test&fog=off';
const open = (options = {}) => openPage(options.on ?? browser, options.url ?? `${server.origin}/${testQuery}`, options);
const depthAt = (cell) => conicarrFile[tableCells + cell];
const angleAt = (cell) => conicarrFile[cell];
const hex = (n) => '0x' + n.toString(16).toUpperCase().padStart(8, '0');
// How far the tunnel went between two readings, mod 256, as -128 to 127.
const stepOf = (from, to) => ((to - from + 384) % 256) - 128;

// The native renderer's frame; with shades, fogged by them; with a shape,
// in it. A texture or shades given as a string name the library's own:
// texture:NAME, fog.
function nativeFrame(tablesFile, texture, turn, move, rowsPerDepth, shades = null, shape = null) {
    const textureFile = join(work, 'texture.rgba');
    const frameFile = join(work, 'frame.rgba');
    const shadesFile = join(work, 'shades');
    if (typeof texture !== 'string')
        writeFileSync(textureFile, texture);
    if (shades && typeof shades !== 'string')
        writeFileSync(shadesFile, shades);
    execFileSync(join(nativeBuild, 'tests/tunnel_frame'),
        [tablesFile, typeof texture === 'string' ? texture : textureFile, turn, move, rowsPerDepth, 1, frameFile,
            ...(shades ? [typeof shades === 'string' ? shades : shadesFile] : []),
            ...(shape ? [`shape:${shape.repeats},${shape.twist}`] : [])].map(String));
    return readFileSync(frameFile);
}

function assertSameFrame(shown, expected, what = 'the page\'s frame') {
    assert.equal(shown.length, expected.length, 'the frame sizes differ');
    for (let at = 0; at < expected.length; at += 4) {
        if (shown.readUInt32BE(at) !== expected.readUInt32BE(at)) {
            const pixel = at / 4;
            assert.fail(`${what} differs from the native renderer's at pixel (${pixel % 320}, ${Math.floor(pixel / 320)}): ` +
                `page ${shown.subarray(at, at + 4).toString('hex')}, native ${expected.subarray(at, at + 4).toString('hex')}`);
        }
    }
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

// Every pixel of the frame one colour: what a one-colour texture shows.
function assertAllPixels(pixels, rgb, what) {
    for (let at = 0; at < pixels.length; at += 4) {
        if (pixels[at] !== rgb[0] || pixels[at + 1] !== rgb[1] || pixels[at + 2] !== rgb[2])
            assert.fail(`${what}: pixel ${at / 4} is ${[...pixels.subarray(at, at + 3)]}, not ${rgb}`);
    }
}

const textOf = (page, id) => page.locator(`#${id}`).textContent();
// The element is shown whole in the window, on top of whatever lies there.
const inSight = (page, id) => page.evaluate((which) => {
    const node = document.getElementById(which);
    const { left, top, right, bottom } = node.getBoundingClientRect();
    const atCentre = document.elementFromPoint((left + right) / 2, (top + bottom) / 2);
    return right > left && bottom > top && left >= 0 && top >= 0 && right <= innerWidth && bottom <= innerHeight &&
        getComputedStyle(node).visibility === 'visible' && node.contains(atCentre);
}, id);

// The six sizes; a tablet held upright; the desktop's at an emulated
// scale factor of 2, and a phone with touch, as DevTools emulates them.
const screens = [[360, 640], [390, 844], [600, 500], [1000, 700], [1280, 800], [1920, 1080], [820, 1180]]
    .map(([width, height]) => ({ viewport: { width, height } })).concat([
        { viewport: { width: 1920, height: 1080 }, device: { deviceScaleFactor: 2 }, what: ', an emulated scale factor of 2' },
        { viewport: { width: 390, height: 844 }, device: { deviceScaleFactor: 3, isMobile: true, hasTouch: true },
            what: ', a phone with touch' },
    ]);

describe('the page in headless Chromium', () => {
    test('builds the tables that conicarr writes, shows their CRCs and downloads them byte for byte', async () => {
        const opened = await open();
        const { page } = opened;
        assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'ready');
        const info = await textOf(page, 'tables-info');
        assert.match(info, /angle CRC 0xD0C023BD, depth CRC 0xB330B699/);
        assert.match(info, /built here in \d+\.\d ms/);
        assert.ok((await pageTables(page, 'builtTables')).equals(conicarrFile), 'the built tables differ from conicarr.arr');

        const downloaded = await downloadBy(page, () => page.getByRole('button', { name: 'Download conicarr.arr' }).click());
        assert.equal(downloaded.name, 'conicarr.arr');
        assert.ok(downloaded.bytes.equals(conicarrFile), 'the download differs from conicarr.arr');
        const preloaded = await page.evaluate(() => [...document.querySelectorAll('link[rel="modulepreload"]')]
            .map((link) => new URL(link.href).pathname.slice(1)));
        await closePage(opened);

        // The page asked for its own files and nothing else, every script
        // but the first and the worker asked for at once.
        const own = new Set(['/', ...readdirSync(pageFolder).map((name) => `/${name}`)]);
        assert.deepEqual(server.requested.filter((path) => !own.has(path)), []);
        const scripts = readdirSync(pageFolder).filter((name) => name.endsWith('.js') && !['tunnel.js', 'service_worker.js'].includes(name));
        assert.deepEqual(preloaded.sort(), scripts.sort(), 'the modules asked for at once are not the page\'s');
    });

    // The frame is the 320 x 200 cells, shown enlarged by the largest whole
    // factor the area holds, centred, or shrunk where the area is smaller.
    const frameCases = [
        { viewport: { width: 560, height: 420 }, turn: 0, move: 0, seed: 1 },
        { viewport: { width: 1000, height: 700 }, turn: 37, move: 201, seed: 2 },
        { viewport: { width: 1400, height: 1000 }, turn: -1, move: 300, seed: 3 },
        { viewport: { width: 300, height: 500 }, turn: 128, move: -7, seed: 4 },
    ];
    test('draws each frame as the native renderer does, enlarged by a whole factor, centred, or shrunk to fit', async () => {
        const factors = new Set();
        for (const { viewport, turn, move, seed } of frameCases) {
            const opened = await open({ viewport });
            const { page } = opened;
            const texture = seededTexture(seed);
            await setTexture(page, texture);
            await page.evaluate(([t, m]) => tunnelPage.showAt(t, m), [turn, move]);
            const rowsPerDepth = await page.evaluate(() => tunnelPage.rowsPerDepth);
            assertSameFrame(await canvasPixels(page), nativeFrame(join(work, 'conicarr.arr'), texture, turn, move, rowsPerDepth));
            const fit = await page.evaluate(() => {
                const canvas = document.getElementById('tunnel');
                const view = document.getElementById('view');
                const [c, v] = [canvas.getBoundingClientRect(), view.getBoundingClientRect()];
                return { canvas: [c.left - v.left, c.top - v.top, c.width, c.height], area: [v.width, v.height],
                    rendering: getComputedStyle(canvas).imageRendering, background: getComputedStyle(view).backgroundColor };
            });
            const [left, top, width, height] = fit.canvas;
            const [areaWidth, areaHeight] = fit.area;
            const factor = Math.floor(Math.min(areaWidth / 320, areaHeight / 200));
            factors.add(factor);
            const where = `at ${viewport.width} x ${viewport.height}, the canvas is ${width} x ${height} at (${left}, ${top}) in ${areaWidth} x ${areaHeight}`;
            if (factor >= 1) {
                assert.deepEqual([width, height], [320 * factor, 200 * factor], where);
                assert.deepEqual([left, top], [Math.floor((areaWidth - width) / 2), Math.floor((areaHeight - height) / 2)], where);
            } else {
                // Shrunk to whole device pixels, within a pixel of the area
                // and of its centre.
                assert.ok(Math.abs(width / height - 1.6) < 0.01 && width <= areaWidth + 0.01 && height <= areaHeight + 0.01 &&
                    (Math.abs(width - areaWidth) < 1 || Math.abs(height - areaHeight) < 1), where);
                assert.ok(Math.abs(left - (areaWidth - width) / 2) < 1 && Math.abs(top - (areaHeight - height) / 2) < 1, where);
            }
            assert.equal(fit.rendering, 'pixelated');
            assert.equal(fit.background, 'rgb(0, 0, 0)', 'the rest of the area is not black');
            await closePage(opened);
        }
        assert.ok(factors.has(0) && factors.has(1) && factors.size >= 3, `the cases showed factors ${[...factors]} only`);
    });

    // Texel (row, column) is (row, column, 99): each pixel says which
    // texture row it shows, so the move is read from the frame itself.
    const rowTexture = Buffer.alloc(256 * 256 * 4);
    for (let texel = 0; texel < 65536; ++texel)
        rowTexture.set([texel >> 8, texel & 255, 99, 255], texel * 4);
    function moveOfPixels(pixels, rowsPerDepth) {
        const moves = new Set();
        for (let cell = 0; cell < tableCells; ++cell)
            moves.add((pixels[cell * 4] - depthAt(cell) * rowsPerDepth + 512) & 255);
        assert.equal(moves.size, 1, 'the frame is not one move through the texture');
        return [...moves][0];
    }

    test('flies into the tunnel at a positive forward speed: the rings come toward the viewer', async () => {
        // The depth grows from the centre, the far end, to the corners, the
        // nearest the viewer: a ring coming closer goes to greater depths.
        assert.ok(depthAt(100 * 320 + 160) < 10 && depthAt(0) > 190, 'the depth does not grow toward the corners');
        const opened = await open({ frames: true });
        const { page } = opened;
        await setTexture(page, rowTexture);
        const rowsPerDepth = await page.evaluate(() => tunnelPage.rowsPerDepth);
        let start = 0;
        for (const [speed, wanted] of [['48', -24], ['-48', 24]]) {
            await page.getByLabel('Forward speed').fill(speed);
            await page.getByLabel('Turning speed').fill('0');
            await runFrames(page, frameTimes(2, { start }));
            const before = moveOfPixels(await canvasPixels(page), rowsPerDepth);
            await runFrames(page, frameTimes(30, { start: start + 2 * 1000 / 60 }));
            const after = moveOfPixels(await canvasPixels(page), rowsPerDepth);
            // A texture row r shows at depth (r - move) / rowsPerDepth: as the
            // move falls, every row's ring goes deeper, toward the viewer.
            assert.equal(stepOf(before, after), wanted, `at ${speed} rows/s the move went from ${before} to ${after} in 30 frames`);
            start += 10000;
        }
        await closePage(opened);
    });

    // Steps frame by frame, each no further than whole texels allow from the
    // speed's share: over any run of frames the texels stepped are the
    // speed's share rounded down or up.
    function assertEven(steps, perFrame, what) {
        for (let first = 0; first < steps.length; ++first) {
            let sum = 0;
            for (let last = first; last < steps.length; ++last) {
                sum += steps[last];
                const share = perFrame * (last - first + 1);
                if (sum < Math.floor(share + 1e-9) || sum > Math.ceil(share - 1e-9))
                    assert.fail(`${what}: frames ${first} to ${last} stepped ${sum}, not ${share} (steps ${steps.join('')})`);
            }
        }
    }
    // Timestamps 60 to a second, each off by up to 3 ms, as a browser's are.
    const jitter = (k) => ((k * 7919) % 13) / 2 - 3;
    const speedCases = [
        { forward: 48, turning: 0, what: 'the default 48 rows/s, 0.8 a frame' },
        { forward: 60, turning: -30, what: 'one row a frame, half a column back' },
        { forward: 20, turning: 80, what: 'a third of a row a frame' },
        { forward: -73, turning: 7, what: 'back at 73 rows/s' },
    ];
    test('steps as evenly as whole texels allow, with no repeat at a row a frame or more', async () => {
        const opened = await open({ frames: true });
        const { page } = opened;
        let start = 0;
        for (const { forward, turning, what } of speedCases) {
            await page.getByLabel('Forward speed').fill(String(forward));
            await page.getByLabel('Turning speed').fill(String(turning));
            const places = await runFrames(page, frameTimes(121, { start, jitter }));
            start += 10000;
            await runFrames(page, [start - 5000]);
            const moves = places.slice(1).map((place, k) => stepOf(place.move, places[k].move));
            const turns = places.slice(1).map((place, k) => stepOf(places[k].turn, place.turn));
            assertEven(moves, forward / 60, `${what}: forward`);
            assertEven(turns, turning / 60, `${what}: turning`);
            assert.equal(moves.reduce((a, b) => a + b), 2 * forward, `${what}: two seconds forward`);
            if (Math.abs(forward) >= 60)
                assert.ok(moves.every((step) => step !== 0), `${what}: a frame repeated at ${forward} rows/s`);
        }
        // A late frame steps as many frames as it missed: the speed holds.
        const late = frameTimes(61, { start }).filter((_, k) => k % 10 !== 5);
        await page.getByLabel('Forward speed').fill('30');
        await page.getByLabel('Turning speed').fill('0');
        const places = await runFrames(page, late);
        assert.equal(stepOf(places[places.length - 1].move, places[0].move), 30, 'a second with missed frames');
        await closePage(opened);
    });

    test('draws nothing and asks for no frame while nothing moves or changes', async () => {
        const opened = await open({ frames: true });
        const { page } = opened;
        const settle = async (what) => {
            const places = await runFrames(page, frameTimes(5, { start: 100000 * Math.random() }));
            assert.equal(places[places.length - 1].asked, 0, `${what}: still asking for frames`);
            assert.equal(await page.evaluate(() => frameDriver.pending()), 0, `${what}: a frame still asked for`);
            return places[places.length - 1].frames;
        };
        await page.getByLabel('Forward speed').fill('0');
        await page.getByLabel('Turning speed').fill('0');
        const drawn = await settle('at speed 0');
        await page.getByLabel('Texture', { exact: true }).selectOption('rings');
        const places = await runFrames(page, frameTimes(3, { start: 200000 }));
        assert.deepEqual(places.map((place) => place.frames - drawn), [1, 1, 1], 'a new texture not drawn once');
        assert.equal(places[2].asked, 0);
        await page.getByLabel('Forward speed').fill('20');
        await runFrames(page, frameTimes(3, { start: 300000 }));
        await page.getByRole('button', { name: 'Pause' }).click();
        const paused = await settle('paused');
        assert.equal(await settle('paused, later'), paused, 'drawn while paused');
        await closePage(opened);
    });

    test('goes on without a jump after a gap between frames or a pause', async () => {
        const opened = await open({ frames: true });
        const { page } = opened;
        await page.getByLabel('Forward speed').fill('48');
        await page.getByLabel('Turning speed').fill('30');
        const last = (places) => places[places.length - 1];
        let before = last(await runFrames(page, frameTimes(30, { start: 0 })));
        // A hidden tab gets no frames: the next comes seconds later.
        let after = (await runFrames(page, [30 * 1000 / 60 + 5000]))[0];
        const small = (from, to) => Math.abs(stepOf(from.move, to.move)) <= 1 && Math.abs(stepOf(from.turn, to.turn)) <= 1;
        assert.ok(small(before, after),
            `after 5 s without frames the tunnel jumped from ${before.move}, ${before.turn} to ${after.move}, ${after.turn}`);

        const pause = page.getByRole('button', { name: 'Pause' });
        before = last(await runFrames(page, frameTimes(10, { start: 10000 })));
        await pause.click();
        await runFrames(page, frameTimes(3, { start: 10200 }));
        await pause.click();
        // Resumed five frames' time after the last frame that moved.
        after = (await runFrames(page, [10000 + 9 * 1000 / 60 + 5 * 1000 / 60]))[0];
        assert.ok(small(before, after),
            `on resume the tunnel jumped from ${before.move}, ${before.turn} to ${after.move}, ${after.turn}`);
        await closePage(opened);
    });

    // A display's rate learnt anew (a window moved to another screen, a
    // phone's power saving) keeps the flight where it is: each frame steps
    // the way the speed goes, by no more than twice its share and a texel,
    // and once the rate is learnt, a second goes as far as the speed says.
    test('keeps its place and speed when the display\'s rate changes', async () => {
        const opened = await open({ frames: true });
        const { page } = opened;
        const speeds = { forward: -73, turning: 80 };
        await page.getByLabel('Forward speed').fill(String(speeds.forward));
        await page.getByLabel('Turning speed').fill(String(speeds.turning));
        let start = 1000;
        let last = (await runFrames(page, [start]))[0];
        for (const hz of [30, 120, 50, 144]) {
            const times = frameTimes(3 * hz, { start: start + 1000 / hz, period: 1000 / hz });
            const places = await runFrames(page, times);
            let before = last;
            places.forEach((place, k) => {
                const steps = { forward: stepOf(place.move, before.move), turning: stepOf(before.turn, place.turn) };
                for (const [name, speed] of Object.entries(speeds)) {
                    const share = speed / hz;
                    assert.ok(Math.sign(steps[name]) !== -Math.sign(speed) && Math.abs(steps[name]) <= 2 * Math.abs(share) + 1,
                        `at ${hz} Hz, frame ${k}: the ${name} step is ${steps[name]}, at ${share.toFixed(2)} a frame`);
                }
                before = place;
            });
            const second = places.slice(-hz - 1);
            const went = { forward: stepOf(second[hz].move, second[0].move), turning: stepOf(second[0].turn, second[hz].turn) };
            for (const [name, speed] of Object.entries(speeds))
                assert.ok(Math.abs(went[name] - speed) <= 1, `at ${hz} Hz, the last second went ${went[name]} ${name}, not ${speed}`);
            last = places[places.length - 1];
            start = times[times.length - 1];
        }
        await closePage(opened);
    });

    // Left half one colour, right half another: after resampling, texture
    // columns well inside each half hold that colour exactly. Each way in
    // gets colours of its own; the dropped one has no name extension and no
    // type, as a file from some places has. Half-transparent texels lie over
    // black.
    const imageCases = [
        { way: 'the file picker', name: 'halves.png', type: 'image/png', size: [48, 20], left: [200, 40, 10, 255], right: [20, 90, 230, 255] },
        { way: 'drag and drop, typeless', name: 'wide', type: '', size: [700, 9], left: [30, 220, 60, 255], right: [250, 250, 5, 255] },
        { way: 'the file picker, see-through', name: 'glass.png', type: 'image/png', size: [40, 40], left: [200, 100, 50, 128], right: [0, 0, 0, 0] },
    ];
    test('takes an image of any size as the texture, resampled to 256 x 256 over black, picked or dropped', async () => {
        for (const { way, name, type, size, left, right } of imageCases) {
            const opened = await open();
            const { page } = opened;
            const png = makePng(size[0], size[1], (x) => (x < size[0] / 2 ? left : right), { alpha: true });
            if (way.startsWith('drag'))
                await dropFile(page, { name, mimeType: type, buffer: png });
            else
                await page.getByLabel('Your own image as the texture').setInputFiles({ name, mimeType: type, buffer: png });
            await page.waitForFunction(() => document.getElementById('texture').value === 'image', null, { polling: 20 });
            assert.equal(await page.locator('#texture option:checked').textContent(), `Your image: ${name} (${size[0]} × ${size[1]})`);
            await page.evaluate(() => tunnelPage.showAt(0, 0));
            const shown = await canvasPixels(page);
            const over = (rgba) => rgba.slice(0, 3).map((value) => Math.round((value * rgba[3]) / 255));
            let checked = 0;
            for (let cell = 0; cell < tableCells; ++cell) {
                const column = angleAt(cell);
                const wanted = column >= 8 && column < 120 ? over(left) : column >= 136 && column < 248 ? over(right) : null;
                if (!wanted)
                    continue;
                const got = [...shown.subarray(cell * 4, cell * 4 + 3)];
                assert.ok(got.every((value, c) => Math.abs(value - wanted[c]) <= 1),
                    `${way}: cell ${cell}, texture column ${column}: ${got}, not ${wanted}`);
                ++checked;
            }
            assert.ok(checked > tableCells / 2, `${way}: only ${checked} pixels checked`);
            assert.equal(await textOf(page, 'message'), '');
            await closePage(opened, { what: `after an image by ${way}` });
        }
    });

    // A file that calls itself an image, by its type or its name alone, and
    // does not decode is refused as an image, whichever way it came: never
    // tried as an array file, the texture and the tables as they were.
    const truncatedPng = makePng(64, 64, (x, y) => [x * 4, y * 4, 90]).subarray(0, 5000);
    const brokenImages = [
        { name: 'broken.png', type: 'image/png', buffer: truncatedPng },
        { name: 'Holiday.JPG', type: '', buffer: Buffer.alloc(5000, 0xd8) },
        { name: 'snapshot', type: 'image/webp', buffer: Buffer.alloc(arrayBytes, 3) },
    ];
    test('refuses a broken image, picked or dropped, as not a readable image, never as an array file', async () => {
        const opened = await open();
        const { page } = opened;
        const imagePicker = page.getByLabel('Your own image as the texture');
        const ways = {
            dropped: (file) => dropFile(page, { name: file.name, mimeType: file.type, buffer: file.buffer }),
            picked: (file) => imagePicker.setInputFiles({ name: file.name, mimeType: file.type, buffer: file.buffer }),
        };
        const texture = await page.locator('#texture').inputValue();
        await page.evaluate(() => {
            const message = document.getElementById('message');
            // Each write, though several come in one batch.
            new MutationObserver((writes) => window.said.push(...writes.map((write) => write.addedNodes[0]?.textContent ?? '')))
                .observe(message, { childList: true });
        });
        for (const file of brokenImages) {
            for (const [way, give] of Object.entries(ways)) {
                const what = `${file.name} ${way}`;
                // The last refusal cleared, as moving on does, so that this
                // one is seen to come.
                await page.locator('h1').click();
                await page.keyboard.press('ArrowUp');
                assert.equal(await textOf(page, 'message'), '');
                await page.evaluate(() => { window.said = []; });
                await give(file);
                // "Loading NAME…", then what became of it.
                await page.waitForFunction(() => window.said.length >= 2, null, { polling: 20 });
                assert.equal(await textOf(page, 'message'), `${file.name}: not a readable image`, what);
                assert.ok(await page.locator('#message.failed').count(), `${what}: the refusal is not marked as one`);
                assert.ok(await inSight(page, 'message'), `${what}: the refusal is out of sight`);
                assert.equal(await imagePicker.inputValue(), '', `${what}: the picker still names the refused file`);
                assert.equal(await page.locator('#texture').inputValue(), texture, `${what}: the texture changed`);
                assert.equal(await textOf(page, 'array-info'), '', `${what}: taken as an array file`);
                assert.ok((await pageTables(page, 'shownTables')).equals(conicarrFile), `${what}: the tables changed`);
            }
        }
        await checkAxe(page, 'with an image refused');
        await closePage(opened);
    });

    // Holds the decode of every file whose name starts with "slow" until the
    // test lets it go: a huge image, as far as the page can tell.
    function slowDecodes() {
        const decode = window.createImageBitmap.bind(window);
        const held = [];
        window.createImageBitmap = (source, ...rest) => {
            const decoded = decode(source, ...rest);
            if (!(source instanceof File) || !source.name.startsWith('slow'))
                return decoded;
            return new Promise((resolve, reject) => held.push({ decoded, resolve, reject }));
        };
        // Passes on every held decode once done, then waits out what the
        // page does with them, to the next task.
        window.slowDecodes = {
            held: () => held.length,
            async release() {
                const list = held.splice(0);
                for (const { decoded, resolve, reject } of list)
                    await decoded.then(resolve, reject);
                await new Promise((done) => setTimeout(done, 0));
            },
        };
    }

    test('mirrors an image to tile without a seam, and back', async () => {
        const opened = await open();
        const { page } = opened;
        const [left, right] = [[200, 40, 10], [20, 90, 230]];
        await page.getByLabel('Your own image as the texture').setInputFiles({ name: 'halves.png', mimeType: 'image/png',
            buffer: makePng(48, 20, (x) => (x < 24 ? left : right)) });
        await page.waitForFunction(() => document.getElementById('texture').value === 'image', null, { polling: 20 });
        // Texture columns well inside each quarter: plain, the halves; mirrored,
        // the picture then its mirror image, the first column and the last
        // alike.
        const quarters = async () => {
            await page.evaluate(() => tunnelPage.showAt(0, 0));
            const shown = await canvasPixels(page);
            const seen = [new Set(), new Set(), new Set(), new Set()];
            for (let cell = 0; cell < tableCells; ++cell) {
                const column = angleAt(cell);
                if (column % 64 >= 4 && column % 64 < 60)
                    seen[column >> 6].add(shown.subarray(cell * 4, cell * 4 + 3).join());
            }
            return seen.map((colours) => [...colours].join(' / '));
        };
        assert.deepEqual(await quarters(), [left, left, right, right].map(String), 'the image as it is');
        await page.getByLabel('Mirrored to tile without a seam').check();
        assert.deepEqual(await quarters(), [left, right, right, left].map(String), 'the image mirrored');
        await page.getByLabel('Texture', { exact: true }).selectOption('bricks');
        await page.getByLabel('Mirrored to tile without a seam').uncheck();
        assert.equal(await page.locator('#texture').inputValue(), 'bricks', 'mirroring chose the image again');
        await page.getByLabel('Texture', { exact: true }).selectOption('image');
        assert.deepEqual(await quarters(), [left, left, right, right].map(String), 'the image no longer mirrored');
        await closePage(opened);
    });

    test('takes the last choice, however long an earlier image takes to decode', async () => {
        const colourPng = (rgb) => makePng(64, 64, () => rgb);
        const opened = await open({ initScripts: [slowDecodes] });
        const { page } = opened;
        const picker = page.getByLabel('Your own image as the texture');

        // A slow image, then a quick one: the quick one stays.
        await picker.setInputFiles({ name: 'slow-huge.png', mimeType: 'image/png', buffer: colourPng([250, 0, 0]) });
        assert.equal(await textOf(page, 'message'), 'Loading slow-huge.png…');
        await picker.setInputFiles({ name: 'small.png', mimeType: 'image/png', buffer: colourPng([0, 0, 250]) });
        await page.waitForFunction(() => document.querySelector('#texture option:checked').textContent.includes('small.png'),
            null, { polling: 20 });
        assert.equal(await page.evaluate(() => slowDecodes.held()), 1);
        await page.evaluate(() => slowDecodes.release());
        assert.equal(await page.locator('#texture option:checked').textContent(), 'Your image: small.png (64 × 64)');
        assert.equal(await page.evaluate(() => document.getElementById('image-file').files[0].name), 'small.png');
        await page.evaluate(() => tunnelPage.showAt(0, 0));
        assertAllPixels(await canvasPixels(page), [0, 0, 250], 'the slow image replaced the quick one');
        assert.equal(await textOf(page, 'message'), '');

        // A slow image, then a built-in texture: the built-in one stays.
        await picker.setInputFiles({ name: 'slow-again.png', mimeType: 'image/png', buffer: colourPng([250, 0, 0]) });
        await page.getByLabel('Texture', { exact: true }).selectOption('bricks');
        await page.evaluate(() => tunnelPage.showAt(0, 0));
        const bricks = await canvasPixels(page);
        await page.evaluate(() => slowDecodes.release());
        assert.equal(await page.locator('#texture').inputValue(), 'bricks');
        await page.evaluate(() => tunnelPage.showAt(0, 0));
        assert.ok((await canvasPixels(page)).equals(bricks), 'the slow image replaced the built-in texture');
        assert.equal(await page.evaluate(() => document.getElementById('image-file').value), '',
            'the file picker still names an image not shown');
        await closePage(opened);
    });

    test('flies through a dropped array file, with notes for bytes past 128,000 and tables not conicarr\'s, and goes back', async () => {
        const opened = await open();
        const { page } = opened;
        const texture = seededTexture(7);
        await setTexture(page, texture);
        const rowsPerDepth = await page.evaluate(() => tunnelPage.rowsPerDepth);
        const tables = madeUpTables();
        const info = () => textOf(page, 'array-info');
        const dropped = async (name, buffer) => {
            await dropFile(page, { name, mimeType: '', buffer });
            await page.getByText(`Drawing the tables of ${name}`).waitFor();
            return info();
        };
        // Longer than the texture and the frame together: only the first
        // 128,000 bytes may reach the module.
        const long = Buffer.concat([tables, Buffer.alloc(300000, 0xab)]);
        const text = await dropped('made-up.arr', long);
        assert.match(text, new RegExp(`angle CRC ${hex(crc32(tables.subarray(0, tableCells)))}, depth CRC ${hex(crc32(tables.subarray(tableCells)))}`));
        assert.match(text, /These are not conicarr's tables/);
        assert.match(text, /Only its first 128,000 bytes of 428,000 were used/);
        assert.ok((await pageTables(page, 'shownTables')).equals(tables), 'the shown tables are not the file\'s first 128,000 bytes');
        await page.evaluate(() => tunnelPage.showAt(5, 9));
        const tablesFile = join(work, 'made-up.arr');
        writeFileSync(tablesFile, long);
        assertSameFrame(await canvasPixels(page), nativeFrame(tablesFile, texture, 5, 9, rowsPerDepth));
        const whileShown = await downloadBy(page, () => page.getByRole('button', { name: 'Download conicarr.arr' }).click());
        assert.ok(whileShown.bytes.equals(conicarrFile), 'while a file\'s tables are shown, the download is not the tables built here');

        // Exactly 128,000 bytes: all of it, no note; conicarr's own: no note.
        assert.doesNotMatch(await dropped('exact.arr', tables), /Only its first|bytes were used/);
        assert.match(await info(), /These are not conicarr's tables/);
        assert.ok((await pageTables(page, 'shownTables')).equals(tables));
        const own = await dropped('conicarr.arr', conicarrFile);
        assert.equal(own, 'Drawing the tables of conicarr.arr: angle CRC 0xD0C023BD, depth CRC 0xB330B699.');

        // A short file, through the file picker: refused, the tables kept,
        // the picker emptied.
        await dropFile(page, { name: 'exact.arr', mimeType: '', buffer: tables });
        await page.getByText('Drawing the tables of exact.arr').waitFor();
        const picker = page.getByLabel('Fly through your own array file');
        await picker.setInputFiles({ name: 'short.arr', mimeType: 'application/octet-stream', buffer: Buffer.alloc(arrayBytes - 1, 1) });
        await page.getByText('short.arr: file is 127999 bytes, needs 128000').waitFor();
        assert.equal(await picker.inputValue(), '', 'the picker still names the refused file');
        assert.ok((await pageTables(page, 'shownTables')).equals(tables), 'a short file changed the tables');

        await page.getByRole('button', { name: 'Back to the tables built here' }).click();
        assert.ok((await pageTables(page, 'shownTables')).equals(conicarrFile), 'the built tables are not back');
        assert.equal(await textOf(page, 'message'), '', 'the refusal outlived the next action');
        await closePage(opened);
    });

    test('says each message once, in its one live region over the tunnel', async () => {
        const opened = await open();
        const { page } = opened;
        const regions = await page.evaluate(() => [...document.querySelectorAll('[role="status"], [role="alert"], [aria-live]')]
            .map((node) => `${node.id} in ${node.parentElement.id}`));
        assert.deepEqual(regions, ['message in view']);
        await page.evaluate(() => {
            window.said = [];
            const message = document.getElementById('message');
            new MutationObserver(() => window.said.push(message.textContent))
                .observe(message, { childList: true, characterData: true, subtree: true });
        });
        // Dropped, the file is tried as an image, then as an array file,
        // each saying it loads: said once.
        await dropFile(page, { name: 'tiny.arr', mimeType: '', buffer: Buffer.alloc(10) });
        await page.getByText('tiny.arr: file is 10 bytes, needs 128000').waitFor();
        assert.ok(await inSight(page, 'message'), 'the refusal is out of sight');
        await page.locator('h1').click();
        for (const key of ['ArrowUp', 'ArrowUp', 'ArrowLeft'])
            await page.keyboard.press(key);
        assert.deepEqual(await page.evaluate(() => window.said), ['Loading tiny.arr…', 'tiny.arr: file is 10 bytes, needs 128000', ''],
            'each message written once, and cleared once');
        await closePage(opened);
    });

    test('clears a message when the user moves on, and says what loads', async () => {
        const opened = await open();
        const { page } = opened;
        const refuse = async () => {
            await page.getByLabel('Fly through your own array file').setInputFiles({ name: 'tiny.arr', mimeType: '', buffer: Buffer.alloc(10) });
            await page.getByText('tiny.arr: file is 10 bytes, needs 128000').waitFor();
        };
        const movesOn = [
            ['a texture picked', () => page.getByLabel('Texture', { exact: true }).selectOption('plasma')],
            ['a speed set', () => page.getByLabel('Turning speed').fill('-5')],
            ['the pause pressed', () => page.getByRole('button', { name: 'Pause' }).click()],
            ['the space bar', async () => {
                await page.locator('h1').click();
                await page.keyboard.press('Space');
            }],
            ['a download', () => downloadBy(page, () => page.getByRole('button', { name: 'Download conicarr.arr' }).click())],
        ];
        for (const [what, act] of movesOn) {
            await refuse();
            await checkAxe(page, 'with a refusal shown');
            await act();
            assert.equal(await textOf(page, 'message'), '', `the refusal stayed after ${what}`);
        }
        await closePage(opened);
    });

    // The six sizes, and a tablet held upright, where the tunnel goes above
    // the controls at full width. Messages float over the tunnel, in sight
    // however far the panel has been scrolled.
    test('is laid out without overlap or sideways scrolling from phone to desktop, with real scrollbars', async () => {
        let scrollbars = 0;
        const longName = `${'a-very-long-name-for-a-picture-'.repeat(5)}end.png`;
        for (const { viewport: { width, height }, device = {}, what = '' } of screens) {
            const opened = await open({ viewport: { width, height }, frames: true, ...device });
            const { page } = opened;
            const where = `at ${width} x ${height}${what}`;
            const tunnelBox = () => page.evaluate(() => ['view', 'tunnel'].map((id) => {
                const { x, y, width, height } = document.getElementById(id).getBoundingClientRect();
                return [x + window.scrollX, y + window.scrollY, width, height].join(' ');
            }).join(' / '));
            await runFrames(page, frameTimes(3));
            const first = await tunnelBox();
            // Every line of the panel filled, the longest they get.
            await runFrames(page, frameTimes(61, { start: 2000 }));
            await page.getByLabel('Your own image as the texture').setInputFiles({ name: longName, mimeType: 'image/png', buffer: makePng(4, 4, () => [1, 2, 3]) });
            await page.waitForFunction(() => document.getElementById('texture').value === 'image', null, { polling: 20 });
            await dropFile(page, { name: `made-up-${longName}.arr`, mimeType: '', buffer: Buffer.concat([madeUpTables(), Buffer.alloc(5)]) });
            await page.getByText('Drawing the tables of made-up').waitFor();
            await page.getByLabel('Fly through your own array file').setInputFiles({ name: `short-${longName}.arr`, mimeType: '', buffer: Buffer.alloc(9) });
            await page.getByText('file is 9 bytes, needs 128000').waitFor();
            assert.equal(await tunnelBox(), first, `${where}: the tunnel moved as the panel filled`);
            assert.match(await page.locator('#texture option:checked').textContent(), /^Your image: a-very-long[^ ]*…[^ ]*end\.png \(4 × 4\)$/);
            assert.match(await textOf(page, 'message'), /^short-a-very[^ ]*….*: file is 9 bytes, needs 128000$/);

            const layout = await page.evaluate(() => {
                const root = document.documentElement;
                const visible = (node) => node.getClientRects().length > 0 && getComputedStyle(node).visibility !== 'hidden';
                const boxes = [...document.querySelectorAll('h1, #view, .control > *, .controls .hint:not(.control *), .status > p, .code > *')]
                    .filter(visible).map((node) => {
                        const { left, top, right, bottom } = node.getBoundingClientRect();
                        return { name: node.id || `${node.localName}.${node.className}` || node.localName, left, top, right, bottom };
                    });
                const wide = [...document.querySelectorAll('*')].filter((node) => node.scrollWidth > node.clientWidth + 1 &&
                    ['auto', 'scroll'].includes(getComputedStyle(node).overflowX)).map((node) => node.localName + '.' + node.className);
                const targets = [...document.querySelectorAll('input, select, button')].filter(visible)
                    .map((node) => ({ name: node.id, ...node.getBoundingClientRect().toJSON() }));
                return { boxes, wide, targets, pageWide: root.scrollWidth > root.clientWidth, clientWidth: root.clientWidth,
                    scrollbar: window.innerWidth - root.clientWidth, phone: matchMedia('(max-width: 40rem)').matches };
            });
            scrollbars += layout.scrollbar > 0;
            assert.equal(layout.pageWide, false, `${where}: the page scrolls sideways`);
            assert.deepEqual(layout.wide, [], `${where}: these scroll sideways`);
            for (const [i, a] of layout.boxes.entries()) {
                assert.ok(a.left >= -0.5 && a.right <= layout.clientWidth + 0.5, `${where}: ${a.name} runs off the side (${a.left} to ${a.right})`);
                for (const b of layout.boxes.slice(i + 1)) {
                    const overlap = Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
                        Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
                    assert.ok(!overlap, `${where}: ${a.name} and ${b.name} overlap`);
                }
            }
            if (layout.phone) {
                for (const target of layout.targets)
                    assert.ok(target.width >= 24 && target.height >= 24, `${where}: ${target.name} is ${target.width} x ${target.height}`);
            }
            const shape = await page.evaluate(() => {
                const [view, panel, main] = ['#view', '.panel', 'main'].map((query) => document.querySelector(query).getBoundingClientRect());
                const padding = parseFloat(getComputedStyle(document.querySelector('main')).paddingLeft) * 2;
                return { above: view.bottom <= panel.top, full: Math.abs(view.width - (main.width - padding)) < 1 };
            });
            if (width < height)
                assert.ok(shape.above && shape.full, `${where}: the tunnel is not above the controls at full width`);
            assert.ok(await inSight(page, 'message'), `${where}: the refusal is out of sight`);
            // Scrolled to the last control, a refusal is still in sight.
            const picker = page.getByLabel('Fly through your own array file');
            await page.locator('#code-c').scrollIntoViewIfNeeded();
            await picker.setInputFiles({ name: 'tiny.arr', mimeType: '', buffer: Buffer.alloc(7) });
            await page.getByText('tiny.arr: file is 7 bytes, needs 128000').waitFor();
            assert.ok(await inSight(page, 'message'), `${where}: scrolled down, the refusal is out of sight`);
            await closePage(opened, { what: where });
        }
        assert.ok(scrollbars > 0, 'no size showed a scrollbar');
    });

    // The notes a user meets on opening, in sight at every screen, as the
    // refusals are.
    test('shows the reduced-motion note and the from-disk note in sight at every screen', async () => {
        const notes = [
            { what: 'the reduced-motion note', url: `${server.origin}/${testQuery}`, options: { reducedMotion: 'reduce' },
                said: /^Paused, as your system asks for reduced motion/ },
            { what: 'the from-disk note', url: pathToFileURL(join(pageFolder, 'index.html')).href, options: { origin: 'null' },
                said: /^Opened from disk, this page cannot run/ },
        ];
        for (const { viewport, device = {}, what: screen = '' } of screens) {
            for (const { what, url, options, said } of notes) {
                const where = `${what} at ${viewport.width} x ${viewport.height}${screen}`;
                const opened = await openPage(browser, url, { viewport, ...device, ...options });
                assert.match(await textOf(opened.page, 'message'), said, where);
                assert.ok(await inSight(opened.page, 'message'), `${where} is out of sight`);
                await closePage(opened, { what: where });
            }
        }
    });

    test('starts paused, and says so, when reduced motion is asked for', async () => {
        const opened = await open({ frames: true, reducedMotion: 'reduce' });
        const { page } = opened;
        const pause = page.getByRole('button', { name: 'Pause' });
        assert.equal(await pause.getAttribute('aria-pressed'), 'true');
        assert.match(await textOf(page, 'message'), /^Paused, as your system asks for reduced motion/);
        assert.ok(await inSight(page, 'message'), 'the reduced-motion note is out of sight');
        const places = await runFrames(page, frameTimes(10));
        assert.equal(places[0].frames, 1, 'the first frame not drawn');
        assert.ok(places.every((place) => place.move === places[0].move && place.turn === places[0].turn), 'it moved');
        assert.equal(places[9].asked, 0);
        await checkAxe(page, 'paused for reduced motion');
        await pause.click();
        const moving = await runFrames(page, frameTimes(10, { start: 5000 }));
        assert.notEqual(moving[9].move, places[0].move, 'the pause button did not start the flight');
        assert.equal(await textOf(page, 'message'), '');
        await closePage(opened);
    });

    // WCAG 2.3.1: no more than three flashes in any second, a flash being a
    // pair of opposing changes of relative luminance by 0.1 or more with the
    // darker below 0.8. Measured as the mean luminance of each area of 80 x
    // 50 cells (a sixteenth of the frame), at steps of half that, over two
    // seconds at 60 frames a second, at every extreme of the speeds and
    // every built-in texture. (Their colours differ in hue more than in
    // brightness: a texture of the user's own is the user's to choose.)
    function mostFlashes(seconds) {
        const linear = Array.from({ length: 256 }, (_, v) => (v / 255 <= 0.04045 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4));
        const canvas = document.getElementById('tunnel');
        const context = canvas.getContext('2d');
        const areas = [];
        for (let y = 0; y + 50 <= 200; y += 25)
            for (let x = 0; x + 80 <= 320; x += 40)
                areas.push({ x, y, series: [] });
        const sums = new Float64Array(321 * 201);
        const times = Array.from({ length: seconds * 60 + 1 }, (_, k) => 100000 + (k * 1000) / 60);
        for (const time of times) {
            frameDriver.run([time]);
            const pixels = context.getImageData(0, 0, 320, 200).data;
            for (let y = 0; y < 200; ++y) {
                let row = 0;
                for (let x = 0; x < 320; ++x) {
                    const at = (y * 320 + x) * 4;
                    row += 0.2126 * linear[pixels[at]] + 0.7152 * linear[pixels[at + 1]] + 0.0722 * linear[pixels[at + 2]];
                    sums[(y + 1) * 321 + x + 1] = sums[y * 321 + x + 1] + row;
                }
            }
            for (const area of areas) {
                const s = (x, y) => sums[y * 321 + x];
                area.series.push((s(area.x + 80, area.y + 50) - s(area.x, area.y + 50) - s(area.x + 80, area.y) + s(area.x, area.y)) / 4000);
            }
        }
        let most = 0;
        for (const { series } of areas) {
            const changes = [];
            let [high, low, trend] = [series[0], series[0], 0];
            series.forEach((value, k) => {
                if (trend !== -1) {
                    high = Math.max(high, value);
                    if (high - value >= 0.1 && value < 0.8) {
                        changes.push(k);
                        [trend, low] = [-1, value];
                        return;
                    }
                }
                if (trend !== 1) {
                    low = Math.min(low, value);
                    if (value - low >= 0.1 && low < 0.8) {
                        changes.push(k);
                        [trend, high] = [1, value];
                    }
                }
            });
            for (const first of changes)
                most = Math.max(most, Math.floor(changes.filter((k) => k >= first && k < first + 60).length / 2));
        }
        return most;
    }
    test('flashes no large area more than three times a second, at any speed and built-in texture', async () => {
        const opened = await open({ frames: true });
        const { page } = opened;
        const limits = await page.evaluate(() => ['forward', 'turning'].map((id) => {
            const input = document.getElementById(id);
            return [Number(input.min), Number(input.max)];
        }));
        const textures = await page.locator('#texture option').evaluateAll((options) => options.map((o) => o.value));
        const speeds = [];
        for (const forward of [limits[0][0], 0, limits[0][1]])
            for (const turning of [limits[1][0], 0, limits[1][1]])
                if (forward || turning)
                    speeds.push([forward, turning]);
        let counted = 0;
        for (const texture of textures) {
            await page.getByLabel('Texture', { exact: true }).selectOption(texture);
            for (const [forward, turning] of speeds) {
                await page.getByLabel('Forward speed').fill(String(forward));
                await page.getByLabel('Turning speed').fill(String(turning));
                const flashes = await page.evaluate(mostFlashes, 2);
                assert.ok(flashes <= 3, `${texture} at ${forward} rows/s and ${turning} columns/s: ${flashes} flashes in a second`);
                counted += 1;
            }
        }
        assert.equal(counted, textures.length * 8);
        assert.ok(textures.includes('xor'), 'the XOR texture is not offered');
        await closePage(opened);
    });

    // A real scale factor of 2; the same without devicePixelContentBoxSize,
    // as in browsers that lack it; and one emulated as DevTools does, where
    // Chromium reports the CSS size as the device pixels' count.
    const scaleCases = [
        { what: 'a real device scale factor of 2', real: true, size: [1000, 700] },
        { what: 'a real device scale factor of 2 without devicePixelContentBoxSize', real: true, size: [1000, 700],
            initScripts: [() => delete ResizeObserverEntry.prototype.devicePixelContentBoxSize] },
        { what: 'an emulated device scale factor of 2', real: false, size: [1920, 1080] },
    ];
    test('shows each cell as a square of whole device pixels, centred, at a device scale factor of 2', async () => {
        for (const { what, real, size, initScripts = [] } of scaleCases) {
            const highDpi = real ? await launchChromium(['--force-device-scale-factor=2', `--window-size=${size.join(',')}`,
                '--force-color-profile=srgb']) : browser;
            try {
                const opened = await openPage(highDpi, `${server.origin}/${testQuery}`, real ? { viewport: null, initScripts }
                    : { viewport: { width: size[0], height: size[1] }, deviceScaleFactor: 2, initScripts });
                const { page } = opened;
                assert.equal(await page.evaluate(() => window.devicePixelRatio), 2);
                const texture = seededTexture(11);
                await setTexture(page, texture);
                await page.evaluate(() => tunnelPage.showAt(3, 77));
                const rowsPerDepth = await page.evaluate(() => tunnelPage.rowsPerDepth);
                const expected = nativeFrame(join(work, 'conicarr.arr'), texture, 3, 77, rowsPerDepth);
                const fit = await page.evaluate(() => {
                    const c = document.getElementById('tunnel').getBoundingClientRect();
                    const v = document.getElementById('view').getBoundingClientRect();
                    return { canvas: [c.left, c.top, c.width, c.height], view: [v.left, v.top, v.width, v.height] };
                });
                const device = fit.view.map((v) => v * 2);
                const factor = Math.floor(Math.min(device[2] / 320, device[3] / 200));
                assert.ok(factor >= 2, `${what}: a factor of ${factor} in ${device[2]} x ${device[3]} device pixels`);
                assert.deepEqual(fit.canvas.slice(2).map((v) => v * 2), [320 * factor, 200 * factor], `${what}: the size`);
                assert.deepEqual([fit.canvas[0] - fit.view[0], fit.canvas[1] - fit.view[1]].map((v) => v * 2),
                    [Math.floor((device[2] - 320 * factor) / 2), Math.floor((device[3] - 200 * factor) / 2)], `${what}: the place`);
                const [x, y, width, height] = fit.canvas;
                const shot = readPng(await page.screenshot({ clip: { x, y, width, height }, scale: 'device' }));
                assert.deepEqual([shot.width, shot.height], [320 * factor, 200 * factor]);
                for (let py = 0; py < shot.height; ++py) {
                    for (let px = 0; px < shot.width; ++px) {
                        const at = (py * shot.width + px) * shot.channels;
                        const cell = Math.floor(py / factor) * 320 + Math.floor(px / factor);
                        if (shot.pixels.compare(expected, cell * 4, cell * 4 + 3, at, at + 3) !== 0)
                            assert.fail(`${what}: device pixel (${px}, ${py}) is ${[...shot.pixels.subarray(at, at + 3)]}, ` +
                                `cell ${cell % 320}, ${Math.floor(cell / 320)} is ${[...expected.subarray(cell * 4, cell * 4 + 3)]}`);
                    }
                }
                await closePage(opened, { what });
            } finally {
                if (real)
                    await highDpi.close();
            }
        }
    });

    test('runs from disk as one file, and the folder\'s page says why it cannot', async () => {
        const single = pathToFileURL(singleFile).href + testQuery;
        const opened = await openPage(browser, single, { origin: 'null' });
        const { page } = opened;
        assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'ready');
        assert.match(await textOf(page, 'tables-info'), /angle CRC 0xD0C023BD, depth CRC 0xB330B699/);
        assert.ok((await pageTables(page, 'builtTables')).equals(conicarrFile), 'the built tables differ from conicarr.arr');
        const texture = seededTexture(5);
        await setTexture(page, texture);
        await page.evaluate(() => tunnelPage.showAt(250, 3));
        assertSameFrame(await canvasPixels(page), nativeFrame(join(work, 'conicarr.arr'), texture, 250, 3, 2));
        await closePage(opened, { what: 'the single file' });
        assert.deepEqual(opened.requests.filter((asked) => !asked.startsWith('data:')), [single], 'the single file asked for more');

        const folder = await openPage(browser, pathToFileURL(join(pageFolder, 'index.html')).href, { origin: 'null' });
        assert.equal(await folder.page.evaluate(() => document.documentElement.dataset.state), 'from-disk');
        const said = await textOf(folder.page, 'message');
        assert.match(said, /^Opened from disk, this page cannot run, .*conicarr-tunnel\.html/);
        assert.ok(await inSight(folder.page, 'message'), 'the from-disk note is out of sight');
        assert.ok(!said.includes('\n'));
        assert.ok(await folder.page.getByRole('button', { name: 'Download conicarr.arr' }).isDisabled());
        await closePage(folder, { what: 'the folder\'s page from disk' });
    });

    test('is usable from the keyboard alone, every control labelled, its values spoken with units', async () => {
        const opened = await open({ frames: true });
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

        const focused = () => page.evaluate(() => document.activeElement?.id ?? '');
        const order = [];
        for (let press = 0; press < 20; ++press) {
            await page.keyboard.press('Tab');
            order.push(await focused());
        }
        const controls = ['forward', 'turning', 'pause', 'texture', 'image-file', 'array-file', 'download'];
        assert.deepEqual(order.filter((id) => controls.includes(id)).slice(0, controls.length), controls,
            `Tab went ${order.join(', ')}`);
        const tabTo = async (id) => {
            for (let press = 0; press < 40 && (await focused()) !== id; ++press)
                await page.keyboard.press('Tab');
            assert.equal(await focused(), id);
        };
        let clock = 0;
        const moveInOneSecond = async () => {
            clock += 10000;
            const places = await runFrames(page, frameTimes(61, { start: clock }));
            return stepOf(places[60].move, places[0].move);
        };

        await tabTo('forward');
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('ArrowRight');
        assert.equal(await textOf(page, 'forward-value'), '50 rows/s');
        assert.equal(await page.locator('#forward').getAttribute('aria-valuetext'), '50 rows a second');
        assert.equal(await moveInOneSecond(), 50, 'the arrow keys did not set the speed');
        await tabTo('turning');
        await page.keyboard.press('ArrowLeft');
        assert.equal(await textOf(page, 'turning-value'), '15 columns/s');
        assert.equal(await page.locator('#turning').getAttribute('aria-valuetext'), '15 columns a second');

        // Space on the focused button presses it once; Enter presses it too.
        const pressed = () => page.locator('#pause').getAttribute('aria-pressed');
        await tabTo('pause');
        await page.keyboard.press('Space');
        assert.equal(await pressed(), 'true');
        assert.equal(await moveInOneSecond(), 0, 'the tunnel moved while paused');
        await page.keyboard.press('Enter');
        assert.equal(await pressed(), 'false');

        // The space bar held down on the page itself pauses once, and once
        // more when pressed again.
        await page.locator('h1').click();
        for (let press = 0; press < 4; ++press)
            await page.keyboard.down(' ');  // the first press, then its repeats
        await page.keyboard.up(' ');
        assert.equal(await pressed(), 'true', 'a held space bar toggled on its repeats');
        await page.keyboard.press(' ');
        assert.equal(await pressed(), 'false');

        // The arrow keys pick another built-in texture, and the frame shows it.
        await tabTo('texture');
        const before = await canvasPixels(page);
        await page.keyboard.press('ArrowDown');
        assert.equal(await page.locator('#texture').inputValue(), 'bricks');
        await runFrames(page, [clock += 10000]);
        assert.ok(!(await canvasPixels(page)).equals(before), 'the frame did not change with the texture');

        // Both file pickers open from the keyboard.
        await tabTo('image-file');
        let chooser = await chooserAfter('Space');
        await chooser.setFiles({ name: 'dot.png', mimeType: 'image/png', buffer: makePng(3, 3, () => [9, 99, 199]) });
        await page.waitForFunction(() => document.getElementById('texture').value === 'image', null, { polling: 20 });
        await tabTo('array-file');
        chooser = await chooserAfter('Enter');
        await chooser.setFiles({ name: 'tiny.arr', mimeType: 'application/octet-stream', buffer: Buffer.alloc(10) });
        await page.getByText('tiny.arr: file is 10 bytes, needs 128000').waitFor();

        // The space bar presses a focused button rather than pausing.
        await tabTo('download');
        const downloaded = await downloadBy(page, () => page.keyboard.press('Space'));
        assert.ok(downloaded.bytes.equals(conicarrFile), 'the download differs from conicarr.arr');
        assert.equal(await pressed(), 'false', 'the space bar paused');
        await closePage(opened);
    });

    // This Chromium's V8 has no --noexpose_wasm any more; without its
    // compilers (--jitless) it offers no WebAssembly at all.
    test('says plainly when WebAssembly is unavailable, its controls disabled and looking it', async () => {
        const ready = await open();
        const enabled = await ready.page.locator('#download').evaluate((node) => getComputedStyle(node).opacity);
        await closePage(ready);
        const withoutWasm = await launchChromium(['--js-flags=--jitless']);
        try {
            const opened = await openPage(withoutWasm, `${server.origin}/`);
            const { page } = opened;
            assert.equal(await page.evaluate(() => typeof WebAssembly), 'undefined');
            assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'unavailable');
            const message = page.locator('#message');
            assert.match(await message.textContent(), /no WebAssembly/);
            assert.ok(await inSight(page, 'message'), 'the message is out of sight');
            const download = page.getByRole('button', { name: 'Download conicarr.arr' });
            assert.ok(await download.isDisabled());
            const looks = await page.evaluate(() => ['download', 'forward', 'texture', 'image-file'].map((id) =>
                Number(getComputedStyle(document.getElementById(id)).opacity)));
            assert.equal(Number(enabled), 1);
            assert.ok(looks.every((opacity) => opacity < 0.6), `disabled controls at opacities ${looks}`);
            await closePage(opened, { what: 'without WebAssembly' });
        } finally {
            await withoutWasm.close();
        }
    });

    test('says in its own words when its WebAssembly module does not load', async () => {
        const opened = await openPage(browser, `${server.origin}/`, {
            expectErrors: [/Failed to load resource: the server responded with a status of 404/],
            beforeGoto: (context) => context.route('**/conic_web.wasm', (route) => route.fulfill({ status: 404, body: '' })),
        });
        const { page } = opened;
        assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'unavailable');
        const said = await textOf(page, 'message');
        assert.match(said, /^The page's WebAssembly module did not load, so it cannot build the tables or draw the tunnel/);
        assert.doesNotMatch(said, /Aborted|ASSERTIONS|wasm binary/);
        await closePage(opened, { what: 'when the module did not load' });
    });
});

// The page's fullscreen, fog, rows per depth, link, keys, things to take
// away, and what it shows only to tests.
describe('what the page offers', () => {
    const settingsOf = (page) => page.evaluate(() => tunnelPage.settings());
    const fullscreenChange = (page, act) => Promise.all([
        page.evaluate(() => new Promise((done) => document.addEventListener('fullscreenchange', done, { once: true }))),
        act(),
    ]);
    const panelShown = (page) => page.evaluate(() => getComputedStyle(document.querySelector('.panel')).visibility === 'visible');

    test('enters fullscreen by the button, the F key and a double-click, hides the controls until the mouse moves, and leaves', async () => {
        const opened = await open({ viewport: { width: 900, height: 600 } });
        const { page } = opened;
        const fullscreen = page.getByRole('button', { name: 'Fullscreen' });
        const enters = [
            ['the button', () => fullscreen.click()],
            ['the F key', async () => {
                await page.locator('h1').click();
                await page.keyboard.press('f');
            }],
            ['a double-click on the tunnel', () => page.locator('#view').dblclick()],
        ];
        for (const [way, enter] of enters) {
            await fullscreenChange(page, enter);
            const shown = await page.evaluate(() => ({
                full: document.fullscreenElement === document.documentElement,
                view: document.getElementById('view').getBoundingClientRect().toJSON(),
                screen: [innerWidth, innerHeight],
                pressed: document.getElementById('fullscreen').getAttribute('aria-pressed'),
            }));
            assert.ok(shown.full, `${way}: not in fullscreen`);
            assert.deepEqual([shown.view.left, shown.view.top, shown.view.width, shown.view.height], [0, 0, ...shown.screen],
                `${way}: the tunnel does not fill the screen`);
            assert.equal(shown.pressed, 'true');
            assert.equal(await panelShown(page), false, `${way}: the controls show in fullscreen`);
            await page.mouse.move(100, 100);
            await page.mouse.move(120, 110);
            assert.equal(await panelShown(page), true, `${way}: a move of the mouse did not bring the controls back`);
            await checkAxe(page, `in fullscreen by ${way}`);
            // Escape does not leave fullscreen in headless Chromium.
            await fullscreenChange(page, () => page.evaluate(() => document.exitFullscreen()));
            assert.equal(await page.evaluate(() => document.fullscreenElement), null);
            assert.equal(await panelShown(page), true, `${way}: the controls hidden after fullscreen`);
            assert.equal(await page.evaluate(() => document.documentElement.className), '');
        }
        // The F key does nothing while a list has the focus.
        await page.getByLabel('Texture', { exact: true }).focus();
        await page.keyboard.press('f');
        await page.locator('h1').click();
        assert.equal(await page.evaluate(() => document.fullscreenElement), null, 'F went fullscreen from a focused list');
        // The button leaves, once the mouse has brought it back.
        await fullscreenChange(page, () => fullscreen.click());
        assert.ok(await page.evaluate(() => document.fullscreenElement), 'F went fullscreen from a focused list');
        await page.mouse.move(200, 200);
        await fullscreenChange(page, () => fullscreen.click());
        assert.equal(await page.evaluate(() => document.fullscreenElement), null, 'the button did not leave fullscreen');
        await closePage(opened);

        const without = await open({ initScripts: [() => Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false })] });
        assert.equal(await without.page.getByRole('button', { name: 'Fullscreen' }).count(), 0, 'a fullscreen button where there is none');
        await closePage(without, { what: 'without fullscreen' });
    });

    test('fogs toward the centre by default as the renderer does with the page\'s shades, and not when switched off', async () => {
        const opened = await open({ url: `${server.origin}/?test` });
        const { page } = opened;
        const fog = page.getByLabel('Fog toward the far end');
        assert.ok(await fog.isChecked(), 'the fog is not on by default');
        const texture = seededTexture(21);
        await setTexture(page, texture);
        await page.evaluate(() => tunnelPage.showAt(9, 40));
        const shades = Buffer.from(await page.evaluate(() => [...tunnelPage.shades()]));
        // Darker toward the centre, where the depth is small; the texel
        // itself nearer the viewer.
        const centre = depthAt(100 * 320 + 160);
        assert.ok(shades.every((shade, depth) => depth === 0 || shade >= shades[depth - 1]), `the shades fall somewhere: ${[...shades]}`);
        assert.ok(shades[centre] < 64 && shades.subarray(0, 20).every((shade) => shade < 128) && shades[255] === 255 &&
            shades[depthAt(0)] === 255, `the centre's shade ${shades[centre]}, depth 20's ${shades[20]}, the corner's ${shades[depthAt(0)]}`);
        // The curve as the documentation states it: a shade at named depths.
        assert.deepEqual([50, 100, 149, 150].map((depth) => shades[depth]), [49, 139, 252, 255],
            'the fog\'s shades at depths 50, 100, 149 and 150');
        const fogged = await canvasPixels(page);
        assertSameFrame(fogged, nativeFrame(join(work, 'conicarr.arr'), texture, 9, 40, 2, shades), 'the fogged frame');
        await fog.uncheck();
        await page.evaluate(() => tunnelPage.showAt(9, 40));
        const clear = await canvasPixels(page);
        assertSameFrame(clear, nativeFrame(join(work, 'conicarr.arr'), texture, 9, 40, 2), 'the frame without fog');
        assert.ok(!clear.equals(fogged), 'the fog changed nothing');
        await closePage(opened);
    });

    test('offers the library\'s textures, XOR among them, and fogs them with the library\'s fog', async () => {
        const opened = await open({ url: `${server.origin}/?test` });
        const { page } = opened;
        const names = await page.locator('#texture option').evaluateAll((options) => options.map((o) => o.value));
        assert.deepEqual(names, ['checkerboard', 'bricks', 'rings', 'plasma', 'xor']);
        for (const name of names) {
            await page.getByLabel('Texture', { exact: true }).selectOption(name);
            await page.evaluate(() => tunnelPage.showAt(45, 170));
            assertSameFrame(await canvasPixels(page), nativeFrame(join(work, 'conicarr.arr'), `texture:${name}`, 45, 170, 2, 'fog'),
                `the page's ${name}, fogged`);
        }
        await closePage(opened);
    });

    test('draws the tunnel\'s repeats and twist as the renderer does', async () => {
        const opened = await open({ url: `${server.origin}/?test` });
        const { page } = opened;
        const texture = seededTexture(24);
        await setTexture(page, texture);
        for (const shape of [{ repeats: 3, twist: -2 }, { repeats: 16, twist: 8 }, { repeats: 1, twist: 1 }, { repeats: 2, twist: 0 }]) {
            await page.getByLabel('Repeats round').selectOption(String(shape.repeats));
            await page.getByLabel('Twist along').selectOption(String(shape.twist));
            await page.evaluate(() => tunnelPage.showAt(30, 99));
            assertSameFrame(await canvasPixels(page), nativeFrame(join(work, 'conicarr.arr'), texture, 30, 99, 2, 'fog', shape),
                `the frame at ${shape.repeats} repeats and a twist of ${shape.twist}`);
        }
        await closePage(opened);
    });

    // Where the frame goes in an area of W x H device pixels, by the rule
    // the library documents for placeFrame, centred, the odd pixel right
    // and below.
    function placed(W, H, fit, pixelShape) {
        let w, h;
        if (fit === 'stretch')
            [w, h] = [W, H];
        else if (fit === 'fit') {
            const [across, down] = pixelShape === 'square' ? [320, 200] : [4, 3];
            [w, h] = W * down <= H * across ? [W, Math.floor((W * down) / across)] : [Math.floor((H * across) / down), H];
        } else if (pixelShape === 'square') {
            const factor = Math.floor(Math.min(W / 320, H / 200));
            [w, h] = [320 * factor, 200 * factor];
        } else {
            [w, h] = [0, 0];
            for (let r = 1; 200 * r <= H; ++r) {
                const c = Math.max(1, Math.floor((5 * r) / 6 + 0.5));
                if (320 * c <= W)
                    [w, h] = [320 * c, 200 * r];
            }
        }
        return [Math.floor((W - w) / 2), Math.floor((H - h) / 2), w, h];
    }
    // In device pixels, at every screen the layout is tested at; the CSS box
    // is the device pixels over the ratio, to the browser's layout unit.
    test('places the frame by whole factors, fitted or stretched, in square pixels or the 4:3 screen\'s', async () => {
        for (const { viewport, device = {}, what = '' } of screens) {
            const opened = await open({ viewport, ...device });
            const { page } = opened;
            const seen = new Set();
            for (const fit of ['wholeFactors', 'fit', 'stretch']) {
                for (const pixelShape of ['square', 'crt']) {
                    await page.getByLabel('Frame size').selectOption(fit);
                    await page.getByLabel('Pixel shape').selectOption(pixelShape);
                    const box = await page.evaluate(() => {
                        const c = document.getElementById('tunnel').getBoundingClientRect();
                        const v = document.getElementById('view').getBoundingClientRect();
                        return { canvas: [c.left - v.left, c.top - v.top, c.width, c.height], area: [v.width, v.height],
                            ratio: devicePixelRatio };
                    });
                    const area = box.area.map((side) => Math.round(side * box.ratio));
                    // Where not even factors of 1 fit, fitted, shrunk.
                    let wanted = placed(...area, fit, pixelShape);
                    if (!wanted[2])
                        wanted = placed(...area, 'fit', pixelShape);
                    const where = `${fit}, ${pixelShape} pixels in ${area.join(' x ')} device pixels${what}`;
                    assert.ok(box.canvas.every((side, at) => Math.abs(side * box.ratio - wanted[at]) < 0.1),
                        `${where}: placed at ${box.canvas.map((side) => side * box.ratio)}, not ${wanted}`);
                    seen.add(wanted.join());
                    const shown = wanted[2] >= 320 ? wanted.slice(2) : [320, 200];
                    assert.equal(await textOf(page, 'png-shown'), `As shown, ${shown[0]} × ${shown[1]}`, where);
                }
            }
            assert.ok(seen.size >= 4, `${what}: only ${seen.size} places for six choices`);
            await closePage(opened, { what: `placed${what}` });
        }
    });

    test('draws each choice of texture rows per depth as the renderer does', async () => {
        const opened = await open();
        const { page } = opened;
        const texture = seededTexture(22);
        await setTexture(page, texture);
        const choices = await page.locator('#rows option').evaluateAll((options) => options.map((o) => Number(o.value)));
        assert.deepEqual(choices, [1, 2, 4, 8]);
        assert.equal(await page.locator('#rows').inputValue(), '2');
        for (const rowsPerDepth of choices) {
            await page.getByLabel('Texture rows per depth').selectOption(String(rowsPerDepth));
            await page.evaluate(() => tunnelPage.showAt(70, 13));
            assertSameFrame(await canvasPixels(page), nativeFrame(join(work, 'conicarr.arr'), texture, 70, 13, rowsPerDepth),
                `the frame at ${rowsPerDepth} rows per depth`);
        }
        await closePage(opened);
    });

    test('gives a paused flight a link that opens on the very frame seen, pixel for pixel', async () => {
        const opened = await open({ url: `${server.origin}/?test&texture=plasma&forward=-37&turning=23` });
        const { page } = opened;
        await page.waitForFunction(() => tunnelPage.place().frames > 30, null, { polling: 20 });
        assert.ok(!new URL(await page.locator('#link').evaluate((a) => a.href)).searchParams.has('turn'),
            'the link of a flight names a place it has left');
        await page.getByRole('button', { name: 'Pause' }).click();
        // The frame the pause draws, then one more.
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        const place = await page.evaluate(() => tunnelPage.place());
        const link = new URL(await page.locator('#link').evaluate((a) => a.href));
        assert.deepEqual([link.searchParams.get('turn'), link.searchParams.get('move')], [String(place.turn), String(place.move)]);
        assert.notDeepEqual([place.turn, place.move], [0, 0], 'the flight never left its start');
        const seen = await canvasPixels(page);
        await closePage(opened);

        const reopened = await open({ url: `${link}&test` });
        await reopened.page.waitForFunction(() => tunnelPage.place().frames > 0, null, { polling: 20 });
        const shown = await canvasPixels(reopened.page);
        assert.ok(shown.equals(seen), 'the link opened on another frame');
        await closePage(reopened, { what: 'opened on a paused frame' });
    });

    test('gives a link that reopens the page as set in a fresh page, and says what it cannot carry', async () => {
        const opened = await open({ url: `${server.origin}/?test` });
        const { page } = opened;
        await page.getByLabel('Forward speed').fill('-30');
        await page.getByLabel('Turning speed').fill('7');
        await page.getByLabel('Texture', { exact: true }).selectOption('rings');
        await page.getByLabel('Texture rows per depth').selectOption('8');
        await page.getByLabel('Repeats round').selectOption('3');
        await page.getByLabel('Twist along').selectOption('-2');
        await page.getByLabel('Frame size').selectOption('fit');
        await page.getByLabel('Pixel shape').selectOption('crt');
        await page.getByLabel('Fog toward the far end').uncheck();
        await page.getByRole('button', { name: 'Pause' }).click();
        const set = await settingsOf(page);
        assert.deepEqual(set, { forward: -30, turning: 7, texture: 'rings', rowsPerDepth: 8, fog: false, paused: true,
            repeats: 3, twist: -2, fit: 'fit', pixelShape: 'crt' });
        const link = await page.locator('#link').evaluate((a) => a.href);
        assert.equal(new URL(link).search, new URL(await page.evaluate(() => location.href)).search.replace(/&test=$/, ''),
            'the address does not carry the settings');
        assert.equal(await textOf(page, 'link-note'), '');
        await page.getByLabel('Your own image as the texture').setInputFiles({ name: 'mine.png', mimeType: 'image/png', buffer: makePng(4, 4, () => [5, 6, 7]) });
        await page.getByText('The link does not carry your image.').waitFor();
        assert.ok(!new URL(await page.locator('#link').evaluate((a) => a.href)).searchParams.has('texture'));
        await dropFile(page, { name: 'made-up.arr', mimeType: '', buffer: madeUpTables() });
        await page.getByText('The link does not carry your image or your array file.').waitFor();
        await closePage(opened);

        // A fresh context: no storage, nothing but the address.
        const reopened = await open({ url: `${link}&test` });
        assert.deepEqual(await settingsOf(reopened.page), set, 'the link did not restore the settings');
        const controls = await reopened.page.evaluate(() => ['forward', 'turning', 'texture', 'rows', 'repeats', 'twist', 'fit', 'pixel-shape']
            .map((id) => document.getElementById(id).value)
            .concat([document.getElementById('fog').checked, document.getElementById('pause').getAttribute('aria-pressed')]));
        assert.deepEqual(controls, ['-30', '7', 'rings', '8', '3', '-2', 'fit', 'crt', false, 'true']);
        await closePage(reopened, { what: 'reopened by its link' });

        // Values the controls do not offer are dropped.
        const odd = await open({ url: `${server.origin}/?test&forward=999&turning=2.5&texture=nope&rows=3&fog=maybe&paused=1` +
            '&repeats=5&twist=3&size=whole&pixels=tall' });
        assert.deepEqual(await settingsOf(odd.page), { forward: 48, turning: 16, texture: 'checkerboard', rowsPerDepth: 2, fog: true,
            paused: false, repeats: 1, twist: 0, fit: 'wholeFactors', pixelShape: 'square' });
        await closePage(odd);
    });

    // Each kind of control, clicked: the tunnel's keys then act, and the
    // control itself takes none of them.
    const clickedControls = [
        { what: 'the fog checkbox', query: '#fog', value: (node) => node.checked },
        { what: 'the forward slider', query: '#forward', value: (node) => node.value },
        { what: 'the turning slider', query: '#turning', value: (node) => node.value },
        { what: 'the texture list', query: '#texture', value: (node) => node.value },
        { what: 'the download button', query: '#download-header', value: () => '' },
        { what: 'the record length list', query: '#record-seconds', value: (node) => node.value },
    ];
    test('gives the keys back to the tunnel after a pointer click on a control; one reached with Tab keeps its own', async () => {
        const opened = await open({ frames: true, viewport: { width: 1000, height: 800 } });
        const { page } = opened;
        page.on('download', () => {});
        const speeds = async () => Object.values(await settingsOf(page)).slice(0, 2);
        for (const { what, query, value } of clickedControls) {
            const control = page.locator(query);
            await control.click();
            if (query.startsWith('#record') || query === '#texture')
                await page.keyboard.press('Escape');  // the list's popup closes; the focus stays
            assert.equal(await page.evaluate(() => document.activeElement.id), query.slice(1), `${what}: not focused by the click`);
            // A click on a slider sets it where it lands.
            const [forward, turning] = await speeds();
            const paused = (await settingsOf(page)).paused;
            await page.keyboard.press('ArrowUp');
            await page.keyboard.press('ArrowLeft');
            assert.deepEqual(await speeds(), [forward + 4, turning - 4], `${what}: the arrows did not reach the tunnel`);
            const before = await control.evaluate(value);
            await page.keyboard.press('Space');
            assert.equal((await settingsOf(page)).paused, !paused, `${what}: the space bar did not pause once`);
            assert.equal(await control.evaluate(value), before, `${what}: the space bar changed the control`);
            await page.keyboard.press('r');
            assert.deepEqual(await speeds(), [48, 16], `${what}: R did not reset`);
            if ((await settingsOf(page)).paused)
                await page.keyboard.press('Space');
        }
        // F goes fullscreen after a click on the checkbox.
        await page.locator('#fog').click();
        await Promise.all([
            page.evaluate(() => new Promise((done) => document.addEventListener('fullscreenchange', done, { once: true }))),
            page.keyboard.press('f'),
        ]);
        assert.ok(await page.evaluate(() => document.fullscreenElement), 'F after a click on the checkbox');
        await page.evaluate(() => document.exitFullscreen());
        // Reached with Tab from a clicked slider, the next slider keeps its
        // arrow keys.
        await page.locator('#forward').click();
        const forward = await page.locator('#forward').inputValue();
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'turning');
        await page.keyboard.press('ArrowLeft');
        assert.equal(await page.locator('#turning').inputValue(), '15', 'the slider reached with Tab lost its keys');
        assert.equal(await page.locator('#forward').inputValue(), forward);
        await closePage(opened);
    });

    test('steers by hand: a drag turns and sets the forward speed, the wheel and a pinch the forward speed', async () => {
        const speeds = async (page) => Object.values(await settingsOf(page)).slice(0, 2);
        const centre = async (page) => {
            const box = await page.locator('#view').boundingBox();
            return [box.x + box.width / 2, box.y + box.height / 2];
        };
        const shown = (page, id) => page.locator(`#${id}`).isVisible();
        // A mouse: two CSS pixels a unit of speed, from where the drag began.
        const opened = await open({ frames: true });
        const { page } = opened;
        const [x, y] = await centre(page);
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.move(x + 40, y - 20, { steps: 5 });
        await page.mouse.up();
        assert.deepEqual(await speeds(page), [58, 36], 'a drag 40 px right and 20 px up');
        await page.mouse.move(x - 10, y);
        await page.mouse.down();
        await page.mouse.move(x - 10, y + 400, { steps: 4 });
        await page.mouse.up();
        assert.deepEqual(await speeds(page), [-80, 36], 'a drag down past the slowest');
        await page.mouse.move(x, y);
        await page.mouse.wheel(0, -100);
        await page.waitForFunction(() => tunnelPage.settings().forward === -76, null, { polling: 20 });
        await page.mouse.wheel(0, 100);
        await page.waitForFunction(() => tunnelPage.settings().forward === -80, null, { polling: 20 });
        assert.deepEqual([await shown(page, 'keys'), await shown(page, 'gestures')], [true, false], 'a mouse is shown the keys');
        await closePage(opened);

        // A phone: a finger drags, two pinch; the page lists the gestures
        // and does not scroll under them.
        const phone = await open({ frames: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
            hasTouch: true });
        const touch = await phone.context.newCDPSession(phone.page);
        const fingers = (type, points) => touch.send('Input.dispatchTouchEvent',
            { type, touchPoints: points.map(([px, py], id) => ({ x: px, y: py, id })) });
        const [tx, ty] = await centre(phone.page);
        await fingers('touchStart', [[tx - 25, ty], [tx + 25, ty]]);
        for (let step = 1; step <= 4; ++step)
            await fingers('touchMove', [[tx - 25 - 5 * step, ty], [tx + 25 + 5 * step, ty]]);
        await fingers('touchEnd', []);
        assert.deepEqual(await speeds(phone.page), [68, 16], 'a pinch spread from 50 px to 90 px');
        await fingers('touchStart', [[tx, ty]]);
        for (let step = 1; step <= 3; ++step)
            await fingers('touchMove', [[tx + 10 * step, ty + 6 * step]]);
        await fingers('touchEnd', []);
        assert.deepEqual(await speeds(phone.page), [59, 31], 'a finger 30 px right and 18 px down');
        assert.equal(await phone.page.evaluate(() => scrollY), 0, 'the page scrolled under the finger');
        assert.deepEqual([await shown(phone.page, 'keys'), await shown(phone.page, 'gestures')], [false, true],
            'a touch screen is shown the keys, not the gestures');
        await closePage(phone, { what: 'on a phone with touch' });
    });

    test('takes keys for the speeds and a reset, but not while a list or field has the focus', async () => {
        const opened = await open({ frames: true });
        const { page } = opened;
        await page.locator('h1').click();
        const speeds = async () => [(await settingsOf(page)).forward, (await settingsOf(page)).turning];
        const presses = [['ArrowUp', [52, 16]], ['ArrowUp', [56, 16]], ['ArrowDown', [52, 16]], ['ArrowRight', [52, 20]],
            ['ArrowLeft', [52, 16]], ['ArrowLeft', [52, 12]]];
        for (const [key, wanted] of presses) {
            await page.keyboard.press(key);
            assert.deepEqual(await speeds(), wanted, `after ${key}`);
        }
        assert.equal(await textOf(page, 'forward-value'), '52 rows/s');
        for (let press = 0; press < 40; ++press)
            await page.keyboard.press('ArrowUp');
        assert.deepEqual(await speeds(), [80, 12], 'the keys went past the slider');
        await runFrames(page, frameTimes(20));
        assert.notDeepEqual((await runFrames(page, [2000]))[0].move, 0);
        await page.keyboard.press('r');
        assert.deepEqual(await speeds(), [48, 16], 'R did not reset the speeds');
        await page.getByRole('button', { name: 'Pause' }).click();
        await runFrames(page, [5000]);
        const start = (await runFrames(page, [5100]))[0];
        await page.keyboard.press('r');
        const place = (await runFrames(page, [6000]))[0];
        assert.deepEqual([place.turn, place.move], [0, 0], `R did not take the flight to its start (was ${start.turn}, ${start.move})`);
        // A focused list keeps its keys.
        await page.getByLabel('Texture rows per depth').focus();
        await page.keyboard.press('r');
        await page.keyboard.press('ArrowUp');
        assert.deepEqual(await speeds(), [48, 16], 'a key reached the page from a focused list');
        assert.match((await textOf(page, 'keys')).replace(/\s+/g, ' '), /F for fullscreen.*↑ ↓ the forward speed.*← → the turning speed.*R both speeds/);
        await closePage(opened);
    });

    // The XOR texture the canvas loop makes, as RGBA bytes.
    const xorTexture = Buffer.alloc(256 * 256 * 4);
    for (let texel = 0; texel < 65536; ++texel) {
        const shade = (texel & 255) ^ (texel >> 8);
        xorTexture.set([shade, shade, shade, 255], texel * 4);
    }
    test('gives code to copy: a canvas loop that draws the page\'s frame, and a C loop over conicarr.h that draws drawTunnel\'s', async () => {
        const opened = await open();
        const { page, context } = opened;
        await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
        const code = {};
        for (const [id, label] of [['code-js', 'Copy the canvas loop'], ['code-c', 'Copy the C loop']]) {
            code[id] = await textOf(page, id);
            await page.getByRole('button', { name: label }).click();
            assert.equal(await page.evaluate(() => navigator.clipboard.readText()), code[id], `${label}: not what the block shows`);
            assert.match(await textOf(page, 'message'), /^Copied/);
        }

        // The canvas loop as it stands, in a page of its own with conicarr.arr
        // beside it, stopped after its first frame: the page's frame at the
        // start, with its texture, unfogged.
        await setTexture(page, xorTexture);
        await page.evaluate(() => tunnelPage.showAt(0, 0));
        const pageFrame = await canvasPixels(page);
        const header = (await downloadBy(page, () => page.getByRole('button', { name: 'Download conicarr.h' }).click())).bytes;
        await closePage(opened);
        const loop = await open({ url: `${server.origin}/code-to-copy.html`, initScripts: [() => {
            window.requestAnimationFrame = () => 0;
        }], beforeGoto: async (own) => {
            await own.route('**/code-to-copy.html', (route) => route.fulfill({ contentType: 'text/html',
                body: `<!doctype html><html lang="en"><title>loop</title><main><h1>The canvas loop</h1>` +
                    `<canvas width="320" height="200"></canvas></main>` +
                    `<script type="module">${code['code-js']}\ndocument.documentElement.dataset.state = 'drawn';</script></html>` }));
            await own.route('**/conicarr.arr', (route) => route.fulfill({ body: conicarrFile }));
        } });
        await loop.page.waitForFunction(() => document.documentElement.dataset.state === 'drawn', null, { polling: 20 });
        const drawn = Buffer.from(await loop.page.evaluate(() =>
            [...document.querySelector('canvas').getContext('2d').getImageData(0, 0, 320, 200).data]));
        assertSameFrame(drawn, pageFrame, 'the canvas loop\'s frame');
        assertSameFrame(pageFrame, nativeFrame(join(work, 'conicarr.arr'), xorTexture, 0, 0, 2), 'the page\'s frame');
        await closePage(loop, { what: 'the canvas loop\'s own page' });

        // The C loop, compiled against the conicarr.h downloaded, one frame
        // into a buffer, against the library's drawTunnel.
        const folder = mkdtempSync(join(work, 'c-loop-'));
        writeFileSync(join(folder, 'conicarr.h'), header);
        writeFileSync(join(folder, 'frame.c'), [
            '#include <stdio.h>',
            '#include <stdlib.h>',
            code['code-c'],
            'static uint32_t texture[256 * 256];',
            'static uint32_t frame[200][320];',
            'int main(int argc, char** argv)',
            '{',
            '    FILE* in = fopen(argv[1], "rb");',
            '    if (argc != 5 || !in || fread(texture, sizeof texture, 1, in) != 1)',
            '        return 2;',
            '    draw_frame(frame, texture, atoi(argv[2]), atoi(argv[3]));',
            '    FILE* out = fopen(argv[4], "wb");',
            '    return out && fwrite(frame, sizeof frame, 1, out) == 1 && fclose(out) == 0 ? 0 : 1;',
            '}',
            ''].join('\n'));
        execFileSync(process.env.CC ?? 'cc', ['-std=c99', '-O2', '-Wall', '-Wextra', '-Werror', '-o', join(folder, 'frame'),
            join(folder, 'frame.c')]);
        const texture = seededTexture(31);
        writeFileSync(join(folder, 'texture.rgba'), texture);
        execFileSync(join(folder, 'frame'), [join(folder, 'texture.rgba'), '77', '201', join(folder, 'frame.rgba')]);
        assertSameFrame(readFileSync(join(folder, 'frame.rgba')), nativeFrame(join(work, 'conicarr.arr'), texture, 77, 201, 2),
            'the C loop\'s frame');
    });

    test('saves conicarr.h with the exact tables as two named C arrays and their CRCs', async () => {
        const opened = await open();
        const { page } = opened;
        const { name, bytes } = await downloadBy(page, () => page.getByRole('button', { name: 'Download conicarr.h' }).click());
        assert.equal(name, 'conicarr.h');
        const text = bytes.toString('utf8');
        const tables = ['angle', 'depth'].map((table) => {
            const found = text.match(new RegExp(`static const unsigned char conicarr_${table}\\[200\\]\\[320\\] = \\{([^;]*)\\};`));
            assert.ok(found, `no conicarr_${table}[200][320]`);
            const rowsOf = found[1].trim().split(/\},\s*\{/);
            assert.equal(rowsOf.length, 200, `conicarr_${table} has ${rowsOf.length} rows`);
            const values = rowsOf.map((row) => row.replace(/[{}\s]/g, '').split(',').map(Number));
            assert.ok(values.every((row) => row.length === 320 && row.every((v) => Number.isInteger(v) && v >= 0 && v <= 255)));
            return Buffer.from(values.flat());
        });
        assert.ok(Buffer.concat(tables).equals(conicarrFile), 'conicarr.h holds other tables than conicarr.arr');
        assert.match(text, /angle CRC-32 0xD0C023BD/);
        assert.match(text, /depth CRC-32 0xB330B699/);
        await closePage(opened);
    });

    test('saves the frame as a PNG at the cells\' 320 x 200 and at the scale shown, equal to the renderer\'s', async () => {
        const opened = await open({ viewport: { width: 1400, height: 900 } });
        const { page } = opened;
        const texture = seededTexture(23);
        await setTexture(page, texture);
        await page.evaluate(() => tunnelPage.showAt(200, 99));
        const expected = nativeFrame(join(work, 'conicarr.arr'), texture, 200, 99, 2);
        const factor = Number(await page.locator('#tunnel').getAttribute('data-factor'));
        assert.ok(factor >= 2, `the frame shown at ${factor}`);
        for (const [choice, scale] of [['320 × 200', 1], [`As shown, ${320 * factor} × ${200 * factor}`, factor]]) {
            await page.getByLabel('The frame as a PNG').selectOption({ label: choice });
            const { name, bytes } = await downloadBy(page, () => page.getByRole('button', { name: 'Download the frame' }).click());
            assert.equal(name, 'conicarr-tunnel.png');
            const png = readPng(bytes);
            assert.deepEqual([png.width, png.height], [320 * scale, 200 * scale], choice);
            for (let y = 0; y < png.height; ++y) {
                for (let x = 0; x < png.width; ++x) {
                    const at = (y * png.width + x) * png.channels;
                    const cell = (Math.floor(y / scale) * 320 + Math.floor(x / scale)) * 4;
                    if (png.pixels.compare(expected, cell, cell + 3, at, at + 3) !== 0)
                        assert.fail(`${choice}: pixel (${x}, ${y}) is ${[...png.pixels.subarray(at, at + 3)]}, the renderer's ${[...expected.subarray(cell, cell + 3)]}`);
                }
            }
        }
        await closePage(opened);
    });

    // Each length and size, flying and paused (a still frame for the whole
    // length), in pages side by side, since each takes its seconds.
    const recordingCases = [
        { seconds: '3', size: '320 × 200', width: 320, height: 200, paused: false },
        { seconds: '5', size: '640 × 400', width: 640, height: 400, paused: true },
        { seconds: '10', size: '960 × 600', width: 960, height: 600, paused: false },
    ];
    test('records the length and size chosen as WebM, paused or flying, that a video element plays', async () => {
        await Promise.all(recordingCases.map(async ({ seconds, size, width, height, paused }) => {
            const what = `${seconds} s at ${size}${paused ? ', paused' : ''}`;
            const opened = await open();
            const { page } = opened;
            if (paused)
                await page.getByRole('button', { name: 'Pause' }).click();
            await page.getByLabel('Record for').selectOption({ label: `${seconds} s` });
            await page.getByLabel('at', { exact: true }).selectOption({ label: size });
            const record = page.getByRole('button', { name: /^Record/ });
            const { name, bytes } = await downloadBy(page, () => record.click());
            assert.equal(name, 'conicarr-tunnel.webm');
            assert.equal(await record.isEnabled(), true);
            const video = await page.evaluate(async (base64) => {
                const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
                const element = document.createElement('video');
                element.muted = true;
                const loaded = new Promise((done, failed) => {
                    element.addEventListener('loadeddata', done, { once: true });
                    element.addEventListener('error', () => failed(new Error(`the video did not decode: ${element.error?.message}`)));
                });
                element.src = URL.createObjectURL(new Blob([data], { type: 'video/webm' }));
                await loaded;
                return [element.videoWidth, element.videoHeight, element.readyState];
            }, bytes.toString('base64'));
            assert.deepEqual(video.slice(0, 2), [width, height], what);
            assert.ok(video[2] >= 2, `${what}: no frame decoded`);
            // Its frames span the length chosen, give or take the frames a
            // busy machine's encoder drops at the start and the stop.
            const webm = readWebm(bytes);
            assert.deepEqual([webm.width, webm.height], [width, height], what);
            const span = webm.times[webm.times.length - 1] - webm.times[0];
            assert.ok(Math.abs(span - Number(seconds)) < Math.max(0.25, Number(seconds) / 10),
                `${what}: the frames span ${span.toFixed(3)} s`);
            assert.ok(webm.times.length >= 20 * Number(seconds), `${what}: ${webm.times.length} frames`);
            assert.equal(await record.textContent(), 'Record as WebM');
            await closePage(opened, { what });
        }));

        const without = await open({ initScripts: [() => delete window.MediaRecorder] });
        assert.equal(await without.page.getByRole('button', { name: /^Record/ }).count(), 0, 'a record button without MediaRecorder');
        await closePage(without, { what: 'without MediaRecorder' });
    });

    test('installs from the served folder and, once visited, builds the tables and flies with its server gone', async () => {
        const own = await serveFolder(pageFolder);
        let stopped = false;
        try {
            const opened = await openPage(browser, `${own.origin}/?test`, { route: false });
            const { page } = opened;
            const manifest = await page.evaluate(async () => {
                const link = document.querySelector('link[rel="manifest"]');
                return (await fetch(link.href)).json();
            });
            assert.equal(manifest.start_url, './');
            assert.equal(manifest.display, 'standalone');
            assert.ok(manifest.icons.length && manifest.name, 'the manifest has no name or icon');
            // Visited once: the worker has the page's files and serves them.
            await page.waitForFunction(() => navigator.serviceWorker.controller, null, { polling: 50, timeout: 10000 });
            await own.close();
            stopped = true;
            assert.equal(await page.evaluate(() => fetch('/tunnel.js', { cache: 'no-store' }).then(() => 'served', () => 'refused')), 'served',
                'the worker does not answer for the page');
            await page.reload();
            await page.waitForFunction(() => document.documentElement.dataset.state === 'ready', null, { polling: 20, timeout: 10000 });
            assert.match(await textOf(page, 'tables-info'), /angle CRC 0xD0C023BD, depth CRC 0xB330B699/);
            const frames = await page.evaluate(() => tunnelPage.place().frames);
            await page.waitForFunction((n) => tunnelPage.place().frames > n + 20, frames, { polling: 20 });
            const { move } = await page.evaluate(() => tunnelPage.place());
            await page.waitForFunction((was) => tunnelPage.place().move !== was, move, { polling: 20 });
            await closePage(opened, { what: 'offline, from the worker' });
        } finally {
            if (!stopped)
                await own.close();
        }
    });

    test('gives a plain visit no test handle and writes nothing to the document while it flies', async () => {
        const opened = await openPage(browser, `${server.origin}/`);
        const { page } = opened;
        const seen = await page.evaluate(() => new Promise((done) => {
            const changes = [];
            const observer = new MutationObserver((records) => changes.push(...records.map((r) => `${r.type} ${r.target.id || r.target.localName} ${r.attributeName ?? ''}`)));
            observer.observe(document, { attributes: true, childList: true, characterData: true, subtree: true });
            let frames = 0;
            const count = () => {
                // Past 60 frames the page writes its frame time, once.
                if (++frames < 50)
                    requestAnimationFrame(count);
                else {
                    observer.disconnect();
                    done({ changes, handle: typeof window.tunnelPage, text: document.body.textContent.includes('tunnelPage') });
                }
            };
            requestAnimationFrame(count);
        }));
        assert.equal(seen.handle, 'undefined', 'a plain visit has the test handle');
        assert.deepEqual(seen.changes, [], 'the page wrote to the document as it flew');
        assert.ok(!new URL(await page.evaluate(() => location.href)).searchParams.has('test'));
        await closePage(opened, { what: 'a plain visit' });
    });

    test('says plainly when the browser\'s WebAssembly has no SIMD', async () => {
        const opened = await openPage(browser, `${server.origin}/`, { initScripts: [() => {
            WebAssembly.validate = () => false;
        }] });
        const { page } = opened;
        assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'unavailable');
        assert.match(await textOf(page, 'message'), /^This browser's WebAssembly has no SIMD, .* so the page cannot build the tables or draw the tunnel/);
        assert.ok(await page.getByRole('button', { name: 'Download conicarr.arr' }).isDisabled());
        await closePage(opened, { what: 'without WebAssembly SIMD' });
    });
});
