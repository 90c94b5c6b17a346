// The page: builds the conic array in WebAssembly at load, then draws the
// tunnel from it at the display's frame rate. The wasm module (conic_web.js,
// from conic_web.cpp) holds the tables, the texture and the frame; this file
// moves through the tunnel, reads the controls and the user's files, and puts
// each frame on the canvas.

import { builtInTextures } from './textures.js';

const columns = 320;
const rows = 200;
const tableCells = columns * rows;
const arrayBytes = 2 * tableCells;
const textureBytes = 256 * 256 * 4;
// Texture rows per unit of depth: the depth runs 0 to 198, so the texture
// repeats about one and a half times from the far end to the corners.
const rowsPerDepth = 2;
// After a long gap between frames (a hidden tab, say) the tunnel moves on
// by this much time at most, not by the whole gap.
const longestStepSeconds = 0.25;

const element = (id) => document.getElementById(id);
const canvas = element('tunnel');
const context = canvas.getContext('2d', { alpha: false });

let wasm = null;
let heap = null;
let texture = null;
const motion = { turn: 0, move: 0, forward: 0, turning: 0, paused: false, lastTime: null };
const frame = { scale: 0, image: null, dirty: true, count: 0, shownAs: '' };
const timing = { frames: 0, drawing: 0, showing: 0 };
const textures = new Map();
let lastDownload = null;

// CRC-32 of IEEE 802.3, as the tests and the README quote the tables'.
const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let bit = 0; bit < 8; ++bit)
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

function crc32(bytes) {
    let crc = 0xffffffff;
    for (const byte of bytes)
        crc = crcTable[(crc ^ byte) & 255] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
}

const hex = (value) => '0x' + value.toString(16).toUpperCase().padStart(8, '0');

function describeTables(tables) {
    return `angle CRC ${hex(crc32(tables.subarray(0, tableCells)))}, ` +
        `depth CRC ${hex(crc32(tables.subarray(tableCells, arrayBytes)))}`;
}

function say(text) {
    element('message').textContent = text;
}

function wasmText(pointer) {
    const end = heap.indexOf(0, pointer);
    return new TextDecoder().decode(heap.subarray(pointer, end));
}

function tablesAt(pointer) {
    return heap.subarray(pointer, pointer + arrayBytes);
}

// Everything stays disabled, and the page says why, in words.
function unavailable(reason) {
    document.documentElement.dataset.state = 'unavailable';
    element('tables-info').textContent = 'No tunnel here.';
    say(reason);
    canvas.hidden = true;
}

const wrap = (value) => ((value % 256) + 256) % 256;

function draw() {
    const turn = Math.floor(motion.turn);
    const move = Math.floor(motion.move);
    const started = performance.now();
    wasm._conic_web_draw(turn, move, rowsPerDepth, frame.scale);
    const drawn = performance.now();
    context.putImageData(frame.image, 0, 0);
    timing.drawing += drawn - started;
    timing.showing += performance.now() - drawn;
    frame.dirty = false;
    frame.count += 1;
    canvas.dataset.turn = turn;
    canvas.dataset.move = move;
    canvas.dataset.frames = frame.count;
    if (++timing.frames === 60) {
        const size = `${columns * frame.scale} × ${rows * frame.scale}`;
        element('frame-info').textContent = `${size} pixels (${frame.scale} per cell), shown at ` +
            `${frame.shownAs}: drawn in ` +
            `${(timing.drawing / 60).toFixed(2)} ms, shown in ${(timing.showing / 60).toFixed(2)} ms ` +
            '(the mean of the last 60 frames)';
        timing.frames = timing.drawing = timing.showing = 0;
    }
}

function tick(time) {
    if (motion.lastTime !== null && !motion.paused) {
        const seconds = Math.min((time - motion.lastTime) / 1000, longestStepSeconds);
        motion.move = wrap(motion.move + motion.forward * seconds);
        motion.turn = wrap(motion.turn + motion.turning * seconds);
        frame.dirty = true;
    }
    motion.lastTime = time;
    if (frame.dirty && frame.image)
        draw();
    requestAnimationFrame(tick);
}

function setPaused(paused) {
    motion.paused = paused;
    element('pause').setAttribute('aria-pressed', String(paused));
}

// The frame is drawn at the largest whole number of pixels per cell that
// the area holds in device pixels (up to the largest frame the module
// draws) and stretched to fill the area, without smoothing: where the area
// is a whole multiple of 320 x 200 every cell is a square of whole pixels,
// elsewhere some rows and columns of cells are a pixel wider than others,
// and every edge stays sharp.
function fitTo(area, deviceWidth, deviceHeight) {
    const largest = wasm._conic_web_largest_scale();
    const fits = Math.floor(Math.min(deviceWidth / columns, deviceHeight / rows));
    const scale = Math.max(1, Math.min(largest, fits));
    if (scale !== frame.scale) {
        const width = columns * scale;
        const height = rows * scale;
        canvas.width = width;
        canvas.height = height;
        const pixels = new Uint8ClampedArray(heap.buffer, wasm._conic_web_frame(), width * height * 4);
        frame.image = new ImageData(pixels, width, height);
        frame.scale = scale;
        timing.frames = timing.drawing = timing.showing = 0;
    }
    const cssPerCell = Math.min(area.width / columns, area.height / rows);
    canvas.style.width = `${columns * cssPerCell}px`;
    canvas.style.height = `${rows * cssPerCell}px`;
    canvas.dataset.scale = scale;
    frame.shownAs = `${Math.round(deviceWidth * Math.min(1, (columns * cssPerCell) / area.width))} × ` +
        `${Math.round(deviceHeight * Math.min(1, (rows * cssPerCell) / area.height))}`;
    frame.dirty = true;
}

function watchSize() {
    const view = element('view');
    const observer = new ResizeObserver(([entry]) => {
        const area = entry.contentRect;
        const device = entry.devicePixelContentBoxSize?.[0];
        const ratio = window.devicePixelRatio || 1;
        fitTo(area, device ? device.inlineSize : area.width * ratio, device ? device.blockSize : area.height * ratio);
        if (!frame.count)
            draw();
    });
    try {
        observer.observe(view, { box: 'device-pixel-content-box' });
    } catch {
        observer.observe(view);
    }
}

function useTexture(id) {
    const rgba = textures.get(id);
    if (rgba) {
        texture.set(rgba);
        frame.dirty = true;
    }
}

function addTextureChoice(id, name) {
    const select = element('texture');
    let option = select.querySelector(`option[value="${id}"]`);
    if (!option) {
        option = document.createElement('option');
        option.value = id;
        select.append(option);
    }
    option.textContent = name;
    select.value = id;
}

// Any size the browser can decode, resampled to 256 x 256 over black, so
// every texel is opaque.
async function useImage(file) {
    let bitmap;
    try {
        bitmap = await createImageBitmap(file);
    } catch {
        say(`${file.name}: not an image this browser can read`);
        return;
    }
    const side = new OffscreenCanvas(256, 256);
    const drawing = side.getContext('2d', { willReadFrequently: true });
    drawing.fillStyle = '#000';
    drawing.fillRect(0, 0, 256, 256);
    drawing.imageSmoothingQuality = 'high';
    drawing.drawImage(bitmap, 0, 0, 256, 256);
    const size = `${bitmap.width} × ${bitmap.height}`;
    bitmap.close();
    textures.set('image', new Uint8Array(drawing.getImageData(0, 0, 256, 256).data.buffer));
    addTextureChoice('image', `Your image: ${file.name} (${size})`);
    useTexture('image');
    say('');
}

// The file's first 128,000 bytes, or all of a shorter one, go where
// conic_web.cpp loads them as loadConicArray would: a short file is refused
// in the library's words, with its size.
async function openArray(file) {
    let bytes;
    try {
        bytes = new Uint8Array(await file.slice(0, arrayBytes).arrayBuffer());
    } catch (error) {
        say(`${file.name}: ${error.message}`);
        return;
    }
    heap.set(bytes, wasm._conic_web_opened_bytes());
    if (wasm._conic_web_open(file.size) !== 0) {
        say(`${file.name}: ${wasmText(wasm._conic_web_message())}`);
        return;
    }
    say('');
    element('array-info').textContent =
        `Drawing the tables of ${file.name}: ${describeTables(tablesAt(wasm._conic_web_shown_tables()))}.`;
    element('built-tables').hidden = false;
    frame.dirty = true;
}

function showBuiltTables() {
    wasm._conic_web_show_built();
    element('array-info').textContent = '';
    element('built-tables').hidden = true;
    element('array-file').value = '';
    frame.dirty = true;
}

// The built tables as they lie in memory, the angle table then the depth
// table: the 128,000 bytes conicarr writes.
function download() {
    const bytes = tablesAt(wasm._conic_web_built_tables()).slice();
    if (lastDownload)
        URL.revokeObjectURL(lastDownload);
    lastDownload = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = lastDownload;
    link.download = 'conicarr.arr';
    document.body.append(link);
    link.click();
    link.remove();
}

function useFile(file) {
    if (file.type.startsWith('image/'))
        useImage(file);
    else
        openArray(file);
}

function showSpeed(input, output, unit) {
    output.textContent = `${input.value} ${unit}/s`;
}

function connectControls() {
    const forward = element('forward');
    const turning = element('turning');
    const readSpeeds = () => {
        motion.forward = Number(forward.value);
        motion.turning = Number(turning.value);
        showSpeed(forward, element('forward-value'), 'rows');
        showSpeed(turning, element('turning-value'), 'columns');
    };
    forward.addEventListener('input', readSpeeds);
    turning.addEventListener('input', readSpeeds);
    readSpeeds();

    element('pause').addEventListener('click', () => setPaused(!motion.paused));
    // The space bar pauses from anywhere but the controls that use it
    // themselves: a button presses, a list opens, a file picker opens.
    document.addEventListener('keydown', (event) => {
        if (event.key !== ' ' || event.ctrlKey || event.altKey || event.metaKey)
            return;
        if (event.target instanceof Element && event.target.closest('button, select, input[type="file"], a'))
            return;
        event.preventDefault();
        if (!event.repeat)
            setPaused(!motion.paused);
    });

    const select = element('texture');
    for (const { id, name, make } of builtInTextures) {
        textures.set(id, make());
        addTextureChoice(id, name);
    }
    select.value = builtInTextures[0].id;
    useTexture(select.value);
    select.addEventListener('change', () => useTexture(select.value));

    element('image-file').addEventListener('change', (event) => {
        if (event.target.files.length)
            useImage(event.target.files[0]);
    });
    element('array-file').addEventListener('change', (event) => {
        if (event.target.files.length)
            openArray(event.target.files[0]);
    });
    element('built-tables').addEventListener('click', showBuiltTables);
    element('download').addEventListener('click', download);
    element('controls').addEventListener('submit', (event) => event.preventDefault());

    const view = element('view');
    document.addEventListener('dragover', (event) => {
        if (!event.dataTransfer.types.includes('Files'))
            return;
        event.preventDefault();
        event.dataTransfer.dropEffect = 'copy';
        view.classList.add('dropping');
    });
    document.addEventListener('dragleave', (event) => {
        if (event.relatedTarget === null)
            view.classList.remove('dropping');
    });
    document.addEventListener('drop', (event) => {
        view.classList.remove('dropping');
        if (!event.dataTransfer.files.length)
            return;
        event.preventDefault();
        useFile(event.dataTransfer.files[0]);
    });
}

// For scripts that drive the page, the browser tests among them: a raw
// RGBA texture, a frame at a given place, copies of the tables.
function exposeHandle() {
    window.tunnelPage = {
        rowsPerDepth,
        setTexture(rgba) {
            if (rgba.length !== textureBytes)
                throw new RangeError(`a texture is ${textureBytes} bytes, not ${rgba.length}`);
            texture.set(rgba);
            frame.dirty = true;
        },
        showAt(turn, move) {
            setPaused(true);
            motion.turn = wrap(turn);
            motion.move = wrap(move);
            draw();
        },
        builtTables: () => tablesAt(wasm._conic_web_built_tables()).slice(),
        shownTables: () => tablesAt(wasm._conic_web_shown_tables()).slice(),
    };
}

async function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
        unavailable('This browser offers no WebAssembly (or has it turned off), ' +
            'so the page cannot build the tables or draw the tunnel.');
        return;
    }
    try {
        const { default: loadConicModule } = await import('./conic_web.js');
        wasm = await loadConicModule();
    } catch (error) {
        unavailable(`The page's WebAssembly module did not load: ${error.message ?? error}`);
        return;
    }
    heap = wasm.HEAPU8;
    texture = heap.subarray(wasm._conic_web_texture(), wasm._conic_web_texture() + textureBytes);

    const started = performance.now();
    wasm._conic_web_build();
    const took = performance.now() - started;
    element('tables-info').textContent = `Tables built here in ${took.toFixed(1)} ms: ` +
        `${describeTables(tablesAt(wasm._conic_web_built_tables()))}.`;

    connectControls();
    exposeHandle();
    watchSize();
    element('control-set').disabled = false;
    document.documentElement.dataset.state = 'ready';
    requestAnimationFrame(tick);
}

start();
