// The page: builds the conic array in WebAssembly at load, then draws the
// tunnel from it whenever it moves or changes. conic_module.js holds the
// tables, the texture, the fog and the 320 x 200 frame; this file moves
// through the tunnel, reads the controls, the keys, the address and the
// user's files, and puts each frame on the canvas, which the browser
// enlarges. What the page is set to lives in state, and only there.

import { missingWasm, loadTunnelModule } from './conic_module.js';
import { crc32 } from './crc32.js';
import { builtInTextures } from './textures.js';
import { canRecord, framePng, recordCanvas, tablesHeader } from './take_away.js';

const columns = 320;
const rows = 200;
const tableCells = columns * rows;
const arrayBytes = 2 * tableCells;
const textureBytes = 256 * 256 * 4;
const rowsPerDepthChoices = [1, 2, 4, 8];
// Frames further apart than this are a gap (a hidden tab, a stalled page):
// the flight goes on by one frame's step, not by the time missed.
const gapMs = 100;
// Names longer than this are cut in the middle, keeping the extension.
const longestName = 40;
// The fog's reach: from this depth on the texel shows as it is.
const fogDepth = 150;
const speedKeyStep = 4;
const recordSeconds = 3;
const controlsIdleMs = 2500;
// Opened with ?test, the page gives scripts that drive it a handle.
const testing = new URLSearchParams(location.search).has('test');

const element = (id) => document.getElementById(id);
const canvas = element('tunnel');
const context = canvas.getContext('2d', { alpha: false });

const state = {
    // What the link carries. Texture rows per unit of depth: at 2 the
    // depth, 0 to 198, runs through the texture about one and a half times.
    settings: { forward: 48, turning: 16, texture: builtInTextures[0].id, rowsPerDepth: 2, fog: true, paused: false },
    // The position is counted in 1/rate of a texel, where rate is the
    // display's frames a second: each frame adds the speed, a whole number,
    // so the texels stepped frame by frame are as even as whole texels
    // allow, whatever the timestamps' jitter. The flight goes into the
    // tunnel: the move falls.
    motion: { rate: 60, intervals: [], turn: 0, move: 0, lastTime: null },
    frame: { count: 0, pending: 0, dirty: true, factor: 0, turn: 0, move: 0 },
    timing: { frames: 0, drawing: 0, showing: 0 },
    // The last choice of each kind wins: a decode that ends after a later
    // choice is dropped.
    latest: { texture: 0, tables: 0 },
    // The user's own image or tables are shown: the link cannot carry them.
    own: { image: false, tables: false },
    textures: new Map(),
    module: null,
    image: null,
    builtCrcs: '',
    lastDownload: null,
    idleTimer: 0,
};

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

// Everything stays disabled, and the page says why, in words.
function unavailable(reason) {
    document.documentElement.dataset.state = 'unavailable';
    element('tables-info').textContent = 'No tunnel here.';
    say(reason, true);
    canvas.hidden = true;
}

const wrap = (value, period = 256) => ((value % period) + period) % period;
const texel = (position) => wrap(Math.floor(position / state.motion.rate));

function draw() {
    const { frame, timing, module } = state;
    const turn = texel(state.motion.turn);
    const move = texel(state.motion.move);
    const started = performance.now();
    module.draw(turn, move, state.settings.rowsPerDepth, state.settings.fog);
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

const moving = () => !state.settings.paused && (state.settings.forward !== 0 || state.settings.turning !== 0);

// The display's rate, in whole frames a second, from the mean of the last
// 60 frame intervals, in which the jitter of single timestamps cancels out.
// It changes only when off by more than a frame a second, so that a steady
// display's holds still; the position is kept in the new rate's units.
function learnRate(interval) {
    const { motion } = state;
    motion.intervals.push(interval);
    if (motion.intervals.length > 60)
        motion.intervals.shift();
    if (motion.intervals.length < 30)
        return;
    const measured = (1000 * motion.intervals.length) / motion.intervals.reduce((sum, value) => sum + value, 0);
    if (Math.abs(measured - motion.rate) <= 1)
        return;
    const rate = Math.min(500, Math.max(20, Math.round(measured)));
    motion.turn = Math.round((motion.turn * rate) / motion.rate);
    motion.move = Math.round((motion.move * rate) / motion.rate);
    motion.rate = rate;
}

// A frame late by whole frames steps as many; after a gap, one.
function advance(time) {
    const { motion, settings } = state;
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
    motion.move = wrap(motion.move - settings.forward * frames, period);
    motion.turn = wrap(motion.turn + settings.turning * frames, period);
    state.frame.dirty = true;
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

function redraw() {
    state.frame.dirty = true;
    if (!state.frame.pending && state.module)
        state.frame.pending = requestAnimationFrame(tick);
}

// The address: the settings as a query, without the user's own files.
function linkQuery() {
    const { forward, turning, texture, rowsPerDepth, fog, paused } = state.settings;
    const query = new URLSearchParams({ forward, turning });
    if (!state.own.image)
        query.set('texture', texture);
    query.set('rows', rowsPerDepth);
    query.set('fog', fog ? 'on' : 'off');
    query.set('paused', paused ? 'yes' : 'no');
    return query;
}

// Called on each change of a setting, never per frame.
function showLink() {
    const query = linkQuery();
    const link = element('link');
    link.href = `?${query}`;
    if (testing)
        query.set('test', '');
    try {
        history.replaceState(null, '', `?${query}`);
    } catch {
        // some browsers refuse it for a page opened from disk: the link stays
    }
    const own = [state.own.image && 'your image', state.own.tables && 'your array file'].filter(Boolean);
    element('link-note').textContent = own.length ? `The link does not carry ${own.join(' or ')}.` : '';
}

// The address's settings, each ignored unless one the controls offer.
function readLink(settings) {
    const query = new URLSearchParams(location.search);
    const speed = (name, input) => {
        const value = Number(query.get(name));
        if (query.has(name) && Number.isInteger(value) && value >= Number(input.min) && value <= Number(input.max))
            settings[name] = value;
    };
    speed('forward', element('forward'));
    speed('turning', element('turning'));
    if (builtInTextures.some(({ id }) => id === query.get('texture')))
        settings.texture = query.get('texture');
    const rowsPerDepth = Number(query.get('rows'));
    if (rowsPerDepthChoices.includes(rowsPerDepth))
        settings.rowsPerDepth = rowsPerDepth;
    if (['on', 'off'].includes(query.get('fog')))
        settings.fog = query.get('fog') === 'on';
    if (['yes', 'no'].includes(query.get('paused')))
        settings.paused = query.get('paused') === 'yes';
}

function setPaused(paused) {
    state.settings.paused = paused;
    element('pause').setAttribute('aria-pressed', String(paused));
    showLink();
    redraw();
}

// The fog darkens toward the centre, the tunnel's far end, where many cells
// share a texel; from fogDepth on, each texel shows as it is. Off, the
// frame is drawn without it.
const fogShades = () => Uint8Array.from({ length: 256 }, (_, depth) =>
    Math.round(255 * Math.min(1, depth / fogDepth) ** 1.5));

function setFog(on) {
    state.settings.fog = on;
    showLink();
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
    state.frame.factor = factor;
    const shown = Math.max(1, factor);
    element('png-shown').textContent = `As shown, ${columns * shown} × ${rows * shown}`;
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
    if (builtIn && !state.textures.has(id))
        state.textures.set(id, builtIn.make());
    const rgba = state.textures.get(id);
    if (!rgba)
        return;
    if (builtIn)
        state.settings.texture = id;
    state.own.image = !builtIn;
    state.module.texture.set(rgba);
    showLink();
    redraw();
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
    state.textures.set('image', new Uint8Array(drawing.getImageData(0, 0, 256, 256).data.buffer));
    addTextureChoice('image', `Your image: ${shortName(file.name)} (${size})`);
    useTexture('image');
    say('');
}

async function useImage(file) {
    const choice = ++state.latest.texture;
    say(`Loading ${shortName(file.name)}…`);
    const bitmap = await decode(file);
    if (choice !== state.latest.texture) {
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

// The file's first 128,000 bytes, or all of a shorter one, go where the
// module loads them as loadConicArray would: a short file is refused in the
// library's words, with its size.
async function openArray(file, choice = ++state.latest.tables) {
    const name = shortName(file.name);
    say(`Loading ${name}…`);
    let bytes = null;
    try {
        bytes = new Uint8Array(await file.slice(0, arrayBytes).arrayBuffer());
    } catch {
        // said below, if still the last choice
    }
    if (choice !== state.latest.tables)
        return;
    const refuse = (reason) => {
        element('array-file').value = '';
        say(`${name}: ${reason}`, true);
    };
    if (!bytes)
        return refuse('could not be read; it may have moved or changed');
    const refused = state.module.open(bytes, file.size);
    if (refused)
        return refuse(refused);
    say('');
    const described = describeTables(state.module.shownTables());
    const notes = [`Drawing the tables of ${name}: ${described}.`];
    if (described !== state.builtCrcs)
        notes.push(`These are not conicarr's tables, whose CRCs are those of the tables built here.`);
    if (file.size > arrayBytes)
        notes.push(`Only its first 128,000 bytes of ${file.size.toLocaleString('en')} were used, ` +
            'as conicarr reads an array file.');
    element('array-info').textContent = notes.join(' ');
    element('built-tables').hidden = false;
    state.own.tables = true;
    showLink();
    redraw();
}

// A dropped file is an image if the browser can decode it, else an array
// file; either way it is the last choice of both kinds until it is known.
async function useDroppedFile(file) {
    const choice = { texture: ++state.latest.texture, tables: ++state.latest.tables };
    say(`Loading ${shortName(file.name)}…`);
    const bitmap = await decode(file);
    if (!bitmap)
        return openArray(file, choice.tables);
    if (choice.texture !== state.latest.texture)
        return bitmap.close();
    element('image-file').value = '';
    showImage(file, bitmap);
}

function showBuiltTables() {
    ++state.latest.tables;
    state.module.showBuilt();
    state.own.tables = false;
    element('array-info').textContent = '';
    element('built-tables').hidden = true;
    element('array-file').value = '';
    element('array-file').focus();
    showLink();
    redraw();
}

function save(blob, name) {
    if (state.lastDownload)
        URL.revokeObjectURL(state.lastDownload);
    state.lastDownload = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = state.lastDownload;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
}

// The built tables as they lie in memory, the angle table then the depth
// table: the 128,000 bytes conicarr writes.
const download = () => save(new Blob([state.module.builtTables().slice()], { type: 'application/octet-stream' }),
    'conicarr.arr');

async function savePng() {
    const factor = element('png-size').value === 'shown' ? Math.max(1, state.frame.factor) : 1;
    save(await framePng(canvas, factor), 'conicarr-tunnel.png');
}

async function saveRecording() {
    const button = element('record');
    button.disabled = true;
    button.textContent = 'Recording…';
    const recording = recordCanvas(canvas, recordSeconds);
    redraw();
    save(await recording, 'conicarr-tunnel.webm');
    button.textContent = `Record ${recordSeconds} s as WebM`;
    button.disabled = false;
}

// In fullscreen the tunnel fills the screen and the controls hide; a move of
// the mouse, a tap or Tab brings them back for a while.
function showControlsForAWhile() {
    const root = document.documentElement;
    root.classList.remove('controls-hidden');
    clearTimeout(state.idleTimer);
    if (document.fullscreenElement)
        state.idleTimer = setTimeout(() => root.classList.add('controls-hidden'), controlsIdleMs);
}

function toggleFullscreen() {
    if (document.fullscreenElement)
        document.exitFullscreen();
    else if (document.fullscreenEnabled)
        document.documentElement.requestFullscreen().catch(() => say('The browser refused fullscreen.', true));
}

function connectFullscreen() {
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

function connectControls() {
    const { settings } = state;
    const forward = element('forward');
    const turning = element('turning');
    const showSpeed = (input, unit, spoken) => {
        element(`${input.id}-value`).textContent = `${input.value} ${unit}/s`;
        input.setAttribute('aria-valuetext', `${input.value} ${spoken} a second`);
    };
    const readSpeeds = () => {
        settings.forward = Number(forward.value);
        settings.turning = Number(turning.value);
        showSpeed(forward, 'rows', 'rows');
        showSpeed(turning, 'columns', 'columns');
        showLink();
        redraw();
    };
    forward.value = settings.forward;
    turning.value = settings.turning;
    // Whatever the user does next, the last message has had its say.
    element('controls').addEventListener('input', () => say(''));
    forward.addEventListener('input', readSpeeds);
    turning.addEventListener('input', readSpeeds);
    readSpeeds();

    const togglePause = () => {
        say('');
        setPaused(!settings.paused);
    };
    element('pause').addEventListener('click', togglePause);
    element('pause').setAttribute('aria-pressed', String(settings.paused));

    const nudge = (input, by) => {
        input.value = Math.min(Number(input.max), Math.max(Number(input.min), Number(input.value) + by));
        say('');
        readSpeeds();
    };
    const reset = () => {
        forward.value = forward.defaultValue;
        turning.value = turning.defaultValue;
        state.motion.turn = state.motion.move = 0;
        say('');
        readSpeeds();
    };
    // The page's keys, listed on it. The space bar pauses from anywhere but
    // the controls that use it themselves (a button presses, a list opens,
    // a file picker opens); held down, it toggles once. The others work
    // while no list or field has the focus, as those take keys of their own.
    const keys = {
        f: toggleFullscreen,
        ArrowUp: () => nudge(forward, speedKeyStep),
        ArrowDown: () => nudge(forward, -speedKeyStep),
        ArrowRight: () => nudge(turning, speedKeyStep),
        ArrowLeft: () => nudge(turning, -speedKeyStep),
        r: reset,
    };
    document.addEventListener('keydown', (event) => {
        if (event.key === 'Tab' && document.fullscreenElement)
            showControlsForAWhile();
        if (event.ctrlKey || event.altKey || event.metaKey || element('control-set').disabled)
            return;
        const target = event.target instanceof Element ? event.target : null;
        if (event.key === ' ') {
            if (target?.closest('button, select, input[type="file"], a'))
                return;
            event.preventDefault();
            if (!event.repeat)
                togglePause();
            return;
        }
        const act = keys[event.key.length === 1 ? event.key.toLowerCase() : event.key];
        if (!act || target?.closest('select, input, textarea'))
            return;
        event.preventDefault();
        act();
    });

    const select = element('texture');
    for (const { id, name } of builtInTextures)
        addTextureChoice(id, name);
    select.value = settings.texture;
    useTexture(select.value);
    select.addEventListener('change', () => {
        ++state.latest.texture;
        if (select.value !== 'image')
            element('image-file').value = '';
        useTexture(select.value);
    });

    const rowsPerDepth = element('rows');
    rowsPerDepth.value = settings.rowsPerDepth;
    rowsPerDepth.addEventListener('change', () => {
        settings.rowsPerDepth = Number(rowsPerDepth.value);
        showLink();
        redraw();
    });
    const fog = element('fog');
    fog.checked = settings.fog;
    fog.addEventListener('change', () => setFog(fog.checked));
    setFog(settings.fog);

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
    const onClick = (id, act) => element(id).addEventListener('click', () => {
        say('');
        act();
    });
    onClick('download', download);
    onClick('download-header', () => save(new Blob([tablesHeader(state.module.builtTables())], { type: 'text/x-c' }),
        'conicarr.h'));
    onClick('download-png', savePng);
    element('record').hidden = !canRecord();
    onClick('record', saveRecording);
    element('controls').addEventListener('submit', (event) => event.preventDefault());
    connectFullscreen();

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

// For the browser tests, only with ?test: a raw RGBA texture, a frame at a
// given place, copies of the tables and of the fog's shades.
function exposeHandle() {
    window.tunnelPage = {
        get rowsPerDepth() {
            return state.settings.rowsPerDepth;
        },
        settings: () => ({ ...state.settings }),
        setTexture(rgba) {
            if (rgba.length !== textureBytes)
                throw new RangeError(`a texture is ${textureBytes} bytes, not ${rgba.length}`);
            state.module.texture.set(rgba);
            redraw();
        },
        showAt(turn, move) {
            setPaused(true);
            state.motion.turn = wrap(turn) * state.motion.rate;
            state.motion.move = wrap(move) * state.motion.rate;
            draw();
        },
        // The last frame drawn: where it looked, and how many came before.
        place: () => ({ turn: state.frame.turn, move: state.frame.move, frames: state.frame.count }),
        builtTables: () => state.module.builtTables().slice(),
        shownTables: () => state.module.shownTables().slice(),
        shades: () => state.module.shades.slice(),
    };
}

async function start() {
    const missing = missingWasm();
    if (missing) {
        unavailable(missing);
        return;
    }
    try {
        state.module = await loadTunnelModule();
    } catch (error) {
        console.warn(error);
        unavailable('The page\'s WebAssembly module did not load, so it cannot build the tables ' +
            'or draw the tunnel. Reloading the page may help.');
        return;
    }
    state.image = new ImageData(state.module.frame, columns, rows);
    state.module.shades.set(fogShades());

    const started = performance.now();
    state.module.build();
    const took = performance.now() - started;
    state.builtCrcs = describeTables(state.module.builtTables());
    element('tables-info').textContent = `Tables built here in ${took.toFixed(1)} ms: ${state.builtCrcs}.`;

    readLink(state.settings);
    connectControls();
    if (testing)
        exposeHandle();
    watchSize();
    element('control-set').disabled = false;
    if (matchMedia('(prefers-reduced-motion: reduce)').matches && !state.settings.paused) {
        setPaused(true);
        say('Paused, as your system asks for reduced motion: press Pause or the space bar to fly.');
    }
    document.documentElement.dataset.state = 'ready';
    redraw();
}

start();
