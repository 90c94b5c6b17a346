// The page: builds the conic array in WebAssembly at load, then draws the
// tunnel from it whenever it moves or changes. The wasm module (conic_web.js,
// from conic_web.cpp) holds the tables, the texture and the 320 x 200 frame;
// this file moves through the tunnel, reads the controls and the user's
// files, and puts each frame on the canvas, which the browser enlarges.

import { builtInTextures } from './textures.js';

const columns = 320;
const rows = 200;
const tableCells = columns * rows;
const arrayBytes = 2 * tableCells;
const textureBytes = 256 * 256 * 4;
// Texture rows per unit of depth: the depth runs 0 to 198, so the texture
// repeats about one and a half times from the far end to the corners.
const rowsPerDepth = 2;
// Frames further apart than this are a gap (a hidden tab, a stalled page):
// the flight goes on by one frame's step, not by the time missed.
const gapMs = 100;
// Names longer than this are cut in the middle, keeping the extension.
const longestName = 40;

const element = (id) => document.getElementById(id);
const canvas = element('tunnel');
const context = canvas.getContext('2d', { alpha: false });

let wasm = null;
let heap = null;
let texture = null;
let image = null;
let builtCrcs = '';
// The position is counted in 1/rate of a texel, where rate is the display's
// frames a second: each frame adds the speed, a whole number, so the texels
// stepped frame by frame are as even as whole texels allow, whatever the
// timestamps' jitter. The flight goes into the tunnel: the move falls.
const motion = {
    rate: 60, intervals: [], turn: 0, move: 0, forward: 0, turning: 0, paused: false, lastTime: null,
};
const frame = { count: 0, pending: 0, dirty: true, factor: 0, turn: 0, move: 0 };
const timing = { frames: 0, drawing: 0, showing: 0 };
// The last choice of each kind wins: a decode that ends after a later
// choice is dropped.
const latest = { texture: 0, tables: 0 };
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

function shortName(name) {
    if (name.length <= longestName)
        return name;
    const dot = name.lastIndexOf('.');
    const tail = dot > 0 && name.length - dot <= 8 ? name.length - dot + 4 : 8;
    return `${name.slice(0, longestName - tail - 1)}…${name.slice(-tail)}`;
}

// One line for what the page has to say; a failure is marked as one.
function say(text, failed = false) {
    const message = element('message');
    message.textContent = text;
    message.classList.toggle('failed', failed);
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
    say(reason, true);
    canvas.hidden = true;
}

const wrap = (value, period = 256) => ((value % period) + period) % period;
const texel = (position) => wrap(Math.floor(position / motion.rate));

function draw() {
    const turn = texel(motion.turn);
    const move = texel(motion.move);
    const started = performance.now();
    wasm._conic_web_draw(turn, move, rowsPerDepth);
    const drawn = performance.now();
    context.putImageData(image, 0, 0);
    timing.drawing += drawn - started;
    timing.showing += performance.now() - drawn;
    frame.dirty = false;
    if (++frame.count === 1)
        performance.mark('first frame');
    // Kept here rather than in the document: an attribute set every frame
    // would have the browser look at the page's style every frame.
    frame.turn = turn;
    frame.move = move;
    if (++timing.frames === 60) {
        element('frame-info').textContent = `Each frame drawn in ${(timing.drawing / 60).toFixed(2)} ms, ` +
            `shown in ${(timing.showing / 60).toFixed(2)} ms (the mean of 60).`;
        timing.frames = timing.drawing = timing.showing = 0;
    }
}

const moving = () => !motion.paused && (motion.forward !== 0 || motion.turning !== 0);

// The display's rate, in whole frames a second, from the mean of the last
// 60 frame intervals, in which the jitter of single timestamps cancels out.
// It changes only when off by more than a frame a second, so that a steady
// display's holds still; the position is kept in the new rate's units.
function learnRate(interval) {
    const intervals = motion.intervals;
    intervals.push(interval);
    if (intervals.length > 60)
        intervals.shift();
    if (intervals.length < 30)
        return;
    const measured = (1000 * intervals.length) / intervals.reduce((sum, value) => sum + value, 0);
    if (Math.abs(measured - motion.rate) <= 1)
        return;
    const rate = Math.min(500, Math.max(20, Math.round(measured)));
    motion.turn = Math.round((motion.turn * rate) / motion.rate);
    motion.move = Math.round((motion.move * rate) / motion.rate);
    motion.rate = rate;
}

// A frame late by whole frames steps as many; after a gap, one.
function advance(time) {
    let frames = 1;
    if (motion.lastTime !== null) {
        const interval = time - motion.lastTime;
        if (interval > 0 && interval <= gapMs) {
            frames = Math.max(1, Math.round((interval * motion.rate) / 1000));
            learnRate(interval / frames);
        }
    }
    motion.lastTime = time;
    const period = 256 * motion.rate;
    motion.move = wrap(motion.move - motion.forward * frames, period);
    motion.turn = wrap(motion.turn + motion.turning * frames, period);
    frame.dirty = true;
}

// Frames are asked for only while the tunnel moves or something changed;
// once still, the next start steps from where it stopped.
function tick(time) {
    frame.pending = 0;
    if (moving())
        advance(time);
    if (frame.dirty && image)
        draw();
    if (moving())
        frame.pending = requestAnimationFrame(tick);
    else
        motion.lastTime = null;
}

function redraw() {
    frame.dirty = true;
    if (!frame.pending && wasm)
        frame.pending = requestAnimationFrame(tick);
}

function setPaused(paused) {
    motion.paused = paused;
    element('pause').setAttribute('aria-pressed', String(paused));
    redraw();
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
    frame.factor = factor;
}

function watchSize() {
    const observer = new ResizeObserver(([entry]) => {
        const area = entry.contentRect;
        const device = entry.devicePixelContentBoxSize?.[0];
        const ratio = window.devicePixelRatio || 1;
        fitTo(area, device ? device.inlineSize : Math.round(area.width * ratio),
            device ? device.blockSize : Math.round(area.height * ratio));
    });
    try {
        observer.observe(element('view'), { box: 'device-pixel-content-box' });
    } catch {
        observer.observe(element('view'));
    }
}

// A built-in texture is made when first shown: making all four at load
// would hold up the first frame.
function useTexture(id) {
    const builtIn = builtInTextures.find((made) => made.id === id);
    if (builtIn && !textures.has(id))
        textures.set(id, builtIn.make());
    const rgba = textures.get(id);
    if (rgba) {
        texture.set(rgba);
        redraw();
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

// The decoded picture, or null when the browser cannot decode the file.
async function decode(file) {
    try {
        return await createImageBitmap(file);
    } catch {
        return null;
    }
}

// Any size the browser can decode, resampled to 256 x 256 over black, so
// every texel is opaque.
function showImage(file, bitmap) {
    const side = new OffscreenCanvas(256, 256);
    const drawing = side.getContext('2d', { willReadFrequently: true });
    drawing.fillStyle = '#000';
    drawing.fillRect(0, 0, 256, 256);
    drawing.imageSmoothingQuality = 'high';
    drawing.drawImage(bitmap, 0, 0, 256, 256);
    const size = `${bitmap.width} × ${bitmap.height}`;
    bitmap.close();
    textures.set('image', new Uint8Array(drawing.getImageData(0, 0, 256, 256).data.buffer));
    addTextureChoice('image', `Your image: ${shortName(file.name)} (${size})`);
    useTexture('image');
    say('');
}

async function useImage(file) {
    const choice = ++latest.texture;
    say(`Loading ${shortName(file.name)}…`);
    const bitmap = await decode(file);
    if (choice !== latest.texture) {
        bitmap?.close();
        return;
    }
    if (!bitmap) {
        element('image-file').value = '';
        say(`${shortName(file.name)}: not an image this browser can read`, true);
        return;
    }
    showImage(file, bitmap);
}

// The file's first 128,000 bytes, or all of a shorter one, go where
// conic_web.cpp loads them as loadConicArray would: a short file is refused
// in the library's words, with its size.
async function openArray(file, choice = ++latest.tables) {
    const name = shortName(file.name);
    say(`Loading ${name}…`);
    let bytes = null;
    try {
        bytes = new Uint8Array(await file.slice(0, arrayBytes).arrayBuffer());
    } catch {
        // said below, if still the last choice
    }
    if (choice !== latest.tables)
        return;
    const refuse = (reason) => {
        element('array-file').value = '';
        say(`${name}: ${reason}`, true);
    };
    if (!bytes)
        return refuse('could not be read; it may have moved or changed');
    heap.set(bytes, wasm._conic_web_opened_bytes());
    if (wasm._conic_web_open(file.size) !== 0)
        return refuse(wasmText(wasm._conic_web_message()));
    say('');
    const described = describeTables(tablesAt(wasm._conic_web_shown_tables()));
    const notes = [`Drawing the tables of ${name}: ${described}.`];
    if (described !== builtCrcs)
        notes.push(`These are not conicarr's tables, whose CRCs are those of the tables built here.`);
    if (file.size > arrayBytes)
        notes.push(`Only its first 128,000 bytes of ${file.size.toLocaleString('en')} were used, ` +
            'as conicarr reads an array file.');
    element('array-info').textContent = notes.join(' ');
    element('built-tables').hidden = false;
    redraw();
}

// A dropped file is an image if the browser can decode it, else an array
// file; either way it is the last choice of both kinds until it is known.
async function useDroppedFile(file) {
    const choice = { texture: ++latest.texture, tables: ++latest.tables };
    say(`Loading ${shortName(file.name)}…`);
    const bitmap = await decode(file);
    if (!bitmap)
        return openArray(file, choice.tables);
    if (choice.texture !== latest.texture)
        return bitmap.close();
    element('image-file').value = '';
    showImage(file, bitmap);
}

function showBuiltTables() {
    ++latest.tables;
    wasm._conic_web_show_built();
    element('array-info').textContent = '';
    element('built-tables').hidden = true;
    element('array-file').value = '';
    element('array-file').focus();
    redraw();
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

function connectControls() {
    const forward = element('forward');
    const turning = element('turning');
    const showSpeed = (input, unit, spoken) => {
        element(`${input.id}-value`).textContent = `${input.value} ${unit}/s`;
        input.setAttribute('aria-valuetext', `${input.value} ${spoken} a second`);
    };
    const readSpeeds = () => {
        motion.forward = Number(forward.value);
        motion.turning = Number(turning.value);
        showSpeed(forward, 'rows', 'rows');
        showSpeed(turning, 'columns', 'columns');
        redraw();
    };
    // Whatever the user does next, the last message has had its say.
    element('controls').addEventListener('input', () => say(''));
    forward.addEventListener('input', readSpeeds);
    turning.addEventListener('input', readSpeeds);
    readSpeeds();

    const togglePause = () => {
        say('');
        setPaused(!motion.paused);
    };
    element('pause').addEventListener('click', togglePause);
    // The space bar pauses from anywhere but the controls that use it
    // themselves: a button presses, a list opens, a file picker opens. Held
    // down, it toggles once.
    document.addEventListener('keydown', (event) => {
        if (event.key !== ' ' || event.ctrlKey || event.altKey || event.metaKey)
            return;
        if (event.target instanceof Element && event.target.closest('button, select, input[type="file"], a'))
            return;
        event.preventDefault();
        if (!event.repeat && !element('control-set').disabled)
            togglePause();
    });

    const select = element('texture');
    for (const { id, name } of builtInTextures)
        addTextureChoice(id, name);
    select.value = builtInTextures[0].id;
    useTexture(select.value);
    select.addEventListener('change', () => {
        ++latest.texture;
        if (select.value !== 'image')
            element('image-file').value = '';
        useTexture(select.value);
    });

    element('image-file').addEventListener('change', (event) => {
        if (event.target.files.length)
            useImage(event.target.files[0]);
    });
    element('array-file').addEventListener('change', (event) => {
        if (event.target.files.length)
            openArray(event.target.files[0]);
    });
    element('built-tables').addEventListener('click', () => {
        say('');
        showBuiltTables();
    });
    element('download').addEventListener('click', () => {
        say('');
        download();
    });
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
        useDroppedFile(event.dataTransfer.files[0]);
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
            redraw();
        },
        showAt(turn, move) {
            setPaused(true);
            motion.turn = wrap(turn) * motion.rate;
            motion.move = wrap(move) * motion.rate;
            draw();
        },
        // The last frame drawn: where it looked, and how many came before.
        place: () => ({ turn: frame.turn, move: frame.move, frames: frame.count }),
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
        const { default: loadModule } = await import('./conic_web.js');
        // emscripten's own words go to the console, as warnings; the page
        // says what failed in its own.
        wasm = await loadModule({ printErr: (text) => console.warn(text) });
    } catch (error) {
        console.warn(error);
        unavailable('The page\'s WebAssembly module did not load, so it cannot build the tables ' +
            'or draw the tunnel. Reloading the page may help.');
        return;
    }
    heap = wasm.HEAPU8;
    texture = heap.subarray(wasm._conic_web_texture(), wasm._conic_web_texture() + textureBytes);
    image = new ImageData(new Uint8ClampedArray(heap.buffer, wasm._conic_web_frame(), tableCells * 4), columns, rows);

    const started = performance.now();
    wasm._conic_web_build();
    const took = performance.now() - started;
    builtCrcs = describeTables(tablesAt(wasm._conic_web_built_tables()));
    element('tables-info').textContent = `Tables built here in ${took.toFixed(1)} ms: ${builtCrcs}.`;

    connectControls();
    exposeHandle();
    watchSize();
    element('control-set').disabled = false;
    if (matchMedia('(prefers-reduced-motion: reduce)').matches) {
        setPaused(true);
        say('Paused, as your system asks for reduced motion: press Pause or the space bar to fly.');
    }
    document.documentElement.dataset.state = 'ready';
    redraw();
}

start();
