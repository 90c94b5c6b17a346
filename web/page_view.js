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
    module.draw({ turn, move, rowsPerDepth: state.settings.rowsPerDepth, fog: state.settings.fog });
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

// The 320 x 200 frame is shown enlarged by the largest whole number of
// device pixels a cell that the area holds, centred on whole device pixels,
// the rest of the area black; an area smaller than the frame shows it
// shrunk to fit. The browser does the enlarging, unsmoothed.
function fitTo(area, deviceWidth, deviceHeight) {
    if (!area.width || !area.height)
        return;
    const ratio = window.devicePixelRatio || 1;
    const factor = Math.floor(Math.min(deviceWidth / columns, deviceHeight / rows));
    let width, height, left, top;
    if (factor >= 1) {
        width = (columns * factor) / ratio;
        height = (rows * factor) / ratio;
        left = Math.floor((deviceWidth - columns * factor) / 2) / ratio;
        top = Math.floor((deviceHeight - rows * factor) / 2) / ratio;
    } else {
        const cssPerCell = Math.min(area.width / columns, area.height / rows);
        width = columns * cssPerCell;
        height = rows * cssPerCell;
        left = (area.width - width) / 2;
        top = (area.height - height) / 2;
    }
    Object.assign(canvas.style, { width: `${width}px`, height: `${height}px`, left: `${left}px`, top: `${top}px` });
    canvas.dataset.factor = factor;
    state.frame.factor = factor;
    const shown = Math.max(1, factor);
    element('png-shown').textContent = `As shown, ${columns * shown} × ${rows * shown}`;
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
        const area = entry.contentRect;
        fitTo(area, ...devicePixels(area, entry.devicePixelContentBoxSize?.[0], window.devicePixelRatio || 1));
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
