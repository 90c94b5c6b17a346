// What the page shows: the frame drawn and put on the canvas, fitted to the
// tunnel's area, the page's messages, and fullscreen. conic_module.js draws
// the 320 x 200 frame; the browser enlarges the canvas, unsmoothed.
import { arrayBytes, columns, rows, tableCells } from './conic_module.js';
import { crc32, hex } from './crc32.js';
import { advance, moving } from './flight.js';
import { element, state, texel } from './page_state.js';

// Names longer than this are cut in the middle, keeping the extension.
const longestName = 40;
const controlsIdleMs = 2500;

export const canvas = element('tunnel');
const context = canvas.getContext('2d', { alpha: false });

export function describeTables(tables) {
    return `angle CRC ${hex(crc32(tables.subarray(0, tableCells)))}, ` +
        `depth CRC ${hex(crc32(tables.subarray(tableCells, arrayBytes)))}`;
}

export function shortName(name) {
    if (name.length <= longestName)
        return name;
    const dot = name.lastIndexOf('.');
    const tail = dot > 0 && name.length - dot <= 8 ? name.length - dot + 4 : 8;
    return `${name.slice(0, longestName - tail - 1)}…${name.slice(-tail)}`;
}

// One line for what the page has to say, over the tunnel where the eye is;
// a failure is marked as one. The line is the page's one live region, and
// is written only when it changes, so each message is announced once.
export function say(text, failed = false) {
    const message = element('message');
    if (message.textContent !== text)
        message.textContent = text;
    message.classList.toggle('failed', failed);
}

// Everything stays disabled, and the page says why, in words.
export function unavailable(reason) {
    document.documentElement.dataset.state = 'unavailable';
    element('tables-info').textContent = 'No tunnel here.';
    say(reason, true);
    canvas.hidden = true;
}

export function draw() {
    const { frame, timing, module } = state;
    const turn = texel(state.motion.turn);
    const move = texel(state.motion.move);
    const started = performance.now();
    const { rowsPerDepth, fog, repeats, twist } = state.settings;
    module.draw({ turn, move, rowsPerDepth, fog, repeats, twist });
    const drawn = performance.now();
    context.putImageData(state.image, 0, 0);
    timing.drawing += drawn - started;
    timing.showing += performance.now() - drawn;
    frame.dirty = false;
    if (++frame.count === 1)
        performance.mark('first frame');
    frame.turn = turn;
    frame.move = move;
    if (++timing.frames === 60) {
        element('frame-info').textContent = `Each frame drawn in ${(timing.drawing / 60).toFixed(2)} ms, ` +
            `shown in ${(timing.showing / 60).toFixed(2)} ms (the mean of 60).`;
        timing.frames = timing.drawing = timing.showing = 0;
    }
}

// Frames are asked for only while the tunnel moves or something changed;
// once still, the next start steps from where it stopped.
function tick(time) {
    state.frame.pending = 0;
    if (moving())
        advance(time);
    if (state.frame.dirty && state.image)
        draw();
    if (moving())
        state.frame.pending = requestAnimationFrame(tick);
    else
        state.motion.lastTime = null;
}

export function redraw() {
    state.frame.dirty = true;
    if (!state.frame.pending && state.module)
        state.frame.pending = requestAnimationFrame(tick);
}

// The 320 x 200 frame is placed in the area by the library's placeFrame, in
// device pixels: by the largest whole factors for the pixel shape, fitted
// keeping its picture's shape, or stretched over the whole area; centred,
// the rest of the area black. Where not even whole factors of 1 fit, it is
// fitted, shrunk. The browser does the enlarging, unsmoothed.
export function fitTo(area = state.frame.area) {
    if (!area || !area.css.width || !area.css.height)
        return;
    state.frame.area = area;
    const { fit, pixelShape } = state.settings;
    const [deviceWidth, deviceHeight] = area.device;
    let placed = state.module.place(deviceWidth, deviceHeight, pixelShape, fit);
    if (!placed.width)
        placed = state.module.place(deviceWidth, deviceHeight, pixelShape, 'fit');
    const ratio = window.devicePixelRatio || 1;
    Object.assign(canvas.style, { width: `${placed.width / ratio}px`, height: `${placed.height / ratio}px`,
        left: `${placed.x / ratio}px`, top: `${placed.y / ratio}px` });
    const factor = fit === 'wholeFactors' && pixelShape === 'square' ? placed.width / columns : 0;
    canvas.dataset.factor = Math.floor(factor);
    state.frame.factor = Math.floor(factor);
    state.frame.shown = placed.width >= columns ? { width: placed.width, height: placed.height } : { width: columns, height: rows };
    element('png-shown').textContent = `As shown, ${state.frame.shown.width} × ${state.frame.shown.height}`;
}

// The area in device pixels: the browser's own count where it gives one
// that agrees with the CSS size times the pixel ratio, within the rounding
// of a pixel's edge; else that product. Under a device emulation some
// browsers report the CSS size as the device pixels' count.
function devicePixels(area, device, ratio) {
    const width = area.width * ratio;
    const height = area.height * ratio;
    if (device && Math.abs(device.inlineSize - width) < 1.5 && Math.abs(device.blockSize - height) < 1.5)
        return [device.inlineSize, device.blockSize];
    return [Math.round(width), Math.round(height)];
}

export function watchSize() {
    const observer = new ResizeObserver(([entry]) => {
        const css = entry.contentRect;
        fitTo({ css, device: devicePixels(css, entry.devicePixelContentBoxSize?.[0], window.devicePixelRatio || 1) });
    });
    try {
        observer.observe(element('view'), { box: 'device-pixel-content-box' });
    } catch {
        observer.observe(element('view'));
    }
}

// In fullscreen the tunnel fills the screen and the controls hide; a move of
// the mouse, a tap or Tab brings them back for a while.
export function showControlsForAWhile() {
    const root = document.documentElement;
    root.classList.remove('controls-hidden');
    clearTimeout(state.idleTimer);
    if (document.fullscreenElement)
        state.idleTimer = setTimeout(() => root.classList.add('controls-hidden'), controlsIdleMs);
}

export function toggleFullscreen() {
    if (document.fullscreenElement)
        document.exitFullscreen();
    else if (document.fullscreenEnabled)
        document.documentElement.requestFullscreen().catch(() => say('The browser refused fullscreen.', true));
}

export function connectFullscreen() {
    const button = element('fullscreen');
    button.hidden = !document.fullscreenEnabled;
    button.addEventListener('click', toggleFullscreen);
    element('view').addEventListener('dblclick', () => document.fullscreenElement || toggleFullscreen());
    document.addEventListener('fullscreenchange', () => {
        const full = Boolean(document.fullscreenElement);
        const root = document.documentElement;
        root.classList.toggle('fullscreen', full);
        root.classList.toggle('controls-hidden', full);
        clearTimeout(state.idleTimer);
        button.setAttribute('aria-pressed', String(full));
    });
    for (const kind of ['pointermove', 'pointerdown'])
        document.addEventListener(kind, () => document.fullscreenElement && showControlsForAWhile());
}
