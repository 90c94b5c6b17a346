// What the browser tests do to a page: open it with a watch on it, drive
// its frames by hand, read its canvas, feed it files and textures, and run
// axe-core over it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Stands in for requestAnimationFrame: the page's frame callbacks wait
// until the test runs them, with the timestamp it chooses, so that motion is
// tested against exact times, jitter and gaps included, and nothing runs
// between two frames the test did not ask for.
function frameDriverScript() {
    const waiting = new Map();
    let next = 1;
    window.requestAnimationFrame = (callback) => {
        waiting.set(next, callback);
        return next++;
    };
    window.cancelAnimationFrame = (id) => waiting.delete(id);
    window.frameDriver = {
        pending: () => waiting.size,
        // Runs a frame at each time; returns where each one left the tunnel.
        run(times) {
            return times.map((time) => {
                const callbacks = [...waiting.values()];
                waiting.clear();
                for (const callback of callbacks)
                    callback(time);
                return { ...window.tunnelPage.place(), asked: callbacks.length };
            });
        },
    };
}

// A fresh page with a watch on it: closePage fails the test on any console
// error, uncaught exception, request that leaves the page's own files, or
// axe-core violation. origin: the page's server, or 'null' for a file: URL;
// frames: the test runs the page's frames; initScripts run before the
// page's own; beforeGoto(context) may route requests.
// deviceScaleFactor, isMobile and hasTouch emulate a device, as DevTools
// does; route: false leaves requests alone, for a service worker to answer.
export async function openPage(browser, url, { origin = new URL(url).origin, viewport = { width: 1000, height: 700 },
    frames = false, reducedMotion = 'no-preference', expectErrors = [], initScripts = [], beforeGoto = null,
    deviceScaleFactor = 1, isMobile = false, hasTouch = false, route = true } = {}) {
    const context = await browser.newContext({ viewport, acceptDownloads: true, reducedMotion,
        ...(viewport ? { deviceScaleFactor, isMobile, hasTouch } : {}) });
    const problems = [];
    // From disk, its own files are those beside it.
    const folder = url.slice(0, url.lastIndexOf('/') + 1);
    const own = (requested) => /^(data|blob):/.test(requested) ||
        (origin === 'null' ? requested.startsWith(folder) : new URL(requested).origin === origin);
    const requests = [];
    context.on('request', (request) => {
        requests.push(request.url());
        if (!own(request.url()))
            problems.push(`request to ${request.url()}`);
    });
    if (origin !== 'null' && route) {
        await context.route('**/*', (route) => (own(route.request().url()) ? route.continue() : route.abort()));
    }
    const page = await context.newPage();
    page.on('console', (message) => {
        if (message.type() === 'error' && !expectErrors.some((pattern) => pattern.test(message.text())))
            problems.push(`console error: ${message.text()}`);
    });
    page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
    for (const script of frames ? [frameDriverScript, ...initScripts] : initScripts)
        await page.addInitScript(script);
    await beforeGoto?.(context);
    await page.goto(url);
    await page.waitForFunction(() => document.documentElement.dataset.state, null, { polling: 20 });
    return { page, context, problems, requests };
}

// axe-core's rules over the page as it is now; what, for the failure.
export async function checkAxe(page, what) {
    if (!(await page.evaluate(() => typeof window.axe === 'object')))
        await page.addScriptTag({ content: axeSource });
    const violations = await page.evaluate(async () => {
        // No preload: axe would fetch the style sheets again, which a page
        // opened from disk may not.
        const { violations } = await window.axe.run(document, { resultTypes: ['violations'], preload: false });
        return violations.map(({ id, nodes }) => `${id}: ${nodes.map((node) => node.target.join(' ')).join(', ')}`);
    });
    assert.deepEqual(violations, [], `axe-core, ${what}`);
}

export async function closePage({ page, context, problems }, { axe = true, what = 'at the end' } = {}) {
    if (axe)
        await checkAxe(page, what);
    await context.close();
    assert.deepEqual(problems, [], 'the page logged an error, threw, or asked for something not its own');
}

// Runs frames at the given times (ms); returns the tunnel's place after each.
export const runFrames = (page, times) => page.evaluate((list) => window.frameDriver.run(list), times);

// n frames period ms apart from start, each moved by jitter(k) ms.
export function frameTimes(n, { start = 1000, period = 1000 / 60, jitter = () => 0 } = {}) {
    return Array.from({ length: n }, (_, k) => start + k * period + jitter(k));
}

const toBase64 = (bytes) => Buffer.from(bytes).toString('base64');

// In the page: bytes as base64, a chunk at a time (a JS array of a frame
// takes long to come across).
export const pageBase64 = `(bytes) => {
    let text = '';
    for (let at = 0; at < bytes.length; at += 32768)
        text += String.fromCharCode.apply(null, bytes.subarray(at, at + 32768));
    return btoa(text);
}`;

export async function pageTables(page, which) {
    const base64 = await page.evaluate(`(${pageBase64})(tunnelPage.${which}())`);
    return Buffer.from(base64, 'base64');
}

// The canvas's own pixels, 320 x 200, as the browser holds them.
export async function canvasPixels(page) {
    const base64 = await page.evaluate(`(() => {
        const canvas = document.getElementById('tunnel');
        const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        return (${pageBase64})(new Uint8Array(pixels.buffer));
    })()`);
    return Buffer.from(base64, 'base64');
}

export async function setTexture(page, rgba) {
    await page.evaluate((base64) => {
        tunnelPage.setTexture(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    }, toBase64(rgba));
}

// Drops a file on the tunnel as a user would drag one from elsewhere.
export async function dropFile(page, { name, mimeType, buffer }) {
    await page.evaluate(async ([name, type, base64]) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const dataTransfer = new DataTransfer();
        dataTransfer.items.add(new File([bytes], name, { type }));
        document.getElementById('view').dispatchEvent(new DragEvent('drop', { dataTransfer, bubbles: true, cancelable: true }));
    }, [name, mimeType, toBase64(buffer)]);
}

// The file a download started by act() saves: its name and its bytes.
export async function downloadBy(page, act) {
    const [download] = await Promise.all([page.waitForEvent('download'), act()]);
    return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}
