// What the user does to the page: the inputs, the keys, the drops and the
// buttons that save files. Each handler changes the state, the link and the
// frame through the functions that own them.
import { placeAt } from './flight.js';
import { element, showLink, state } from './page_state.js';
import { addTextureChoice, mirrorImage, openArray, showBuiltTables, useDroppedFile, useImage, useTexture } from './page_files.js';
import { canvas, connectFullscreen, fitTo, redraw, say, showControlsForAWhile, toggleFullscreen } from './page_view.js';
import { canRecord, framePng, recordCanvas, tablesHeader } from './take_away.js';

const speedKeyStep = 4;
// A drag changes a speed by one for every this many CSS pixels, a pinch the
// forward speed by one for every this many pixels the fingers spread.
const dragPixels = 2;
const pinchPixels = 2;

export function setPaused(paused) {
    state.settings.paused = paused;
    element('pause').setAttribute('aria-pressed', String(paused));
    showLink();
    redraw();
}

function setFog(on) {
    state.settings.fog = on;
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
    const { width, height } = element('png-size').value === 'shown' ? state.frame.shown : { width: 320, height: 200 };
    save(await framePng(canvas, width, height), 'conicarr-tunnel.png');
}

// The length and size chosen; paused, the still frame for that length.
async function saveRecording() {
    const button = element('record');
    const seconds = Number(element('record-seconds').value);
    button.disabled = true;
    button.textContent = `Recording ${seconds} s…`;
    const recording = recordCanvas(canvas, seconds, Number(element('record-size').value));
    redraw();
    save(await recording, 'conicarr-tunnel.webm');
    button.textContent = 'Record as WebM';
    button.disabled = false;
}

// The speed sliders, the pause and the reset: what the keys drive too.
function connectSpeeds() {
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
    forward.addEventListener('input', readSpeeds);
    turning.addEventListener('input', readSpeeds);
    readSpeeds();

    const togglePause = () => {
        say('');
        setPaused(!settings.paused);
    };
    element('pause').addEventListener('click', togglePause);
    element('pause').setAttribute('aria-pressed', String(settings.paused));

    const clamped = (input, value) => Math.min(Number(input.max), Math.max(Number(input.min), Math.round(value)));
    const nudge = (input, by) => {
        input.value = clamped(input, Number(input.value) + by);
        say('');
        readSpeeds();
    };
    const reset = () => {
        forward.value = forward.defaultValue;
        turning.value = turning.defaultValue;
        placeAt(0, 0);
        say('');
        readSpeeds();
    };
    return {
        togglePause,
        reset,
        faster: (by) => nudge(forward, by),
        turnFaster: (by) => nudge(turning, by),
        set: (speeds) => {
            forward.value = clamped(forward, speeds.forward);
            turning.value = clamped(turning, speeds.turning);
            say('');
            readSpeeds();
        },
    };
}

// Steering by hand on the tunnel: a drag (a mouse or one finger) sideways
// for the turning speed and up and down for the forward one, each from
// where it was when the drag began; a pinch or the wheel for the forward
// speed.
function connectHands(speeds) {
    const view = element('view');
    const pointers = new Map();
    let start = null;
    const spread = () => {
        const [a, b] = [...pointers.values()];
        return Math.hypot(a.x - b.x, a.y - b.y);
    };
    const begin = () => {
        const { forward, turning } = state.settings;
        const [first] = pointers.values();
        start = { forward, turning, x: first.x, y: first.y, spread: pointers.size === 2 ? spread() : 0 };
    };
    view.addEventListener('pointerdown', (event) => {
        if (element('control-set').disabled || pointers.size === 2 || (event.pointerType === 'mouse' && event.button !== 0))
            return;
        view.setPointerCapture(event.pointerId);
        pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
        begin();
    });
    view.addEventListener('pointermove', (event) => {
        if (!pointers.has(event.pointerId))
            return;
        pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
        if (pointers.size === 2) {
            speeds.set({ forward: start.forward + (spread() - start.spread) / pinchPixels, turning: start.turning });
            return;
        }
        const [at] = pointers.values();
        speeds.set({ forward: start.forward - (at.y - start.y) / dragPixels,
            turning: start.turning + (at.x - start.x) / dragPixels });
    });
    const end = (event) => {
        if (pointers.delete(event.pointerId) && pointers.size)
            begin();
    };
    view.addEventListener('pointerup', end);
    view.addEventListener('pointercancel', end);
    view.addEventListener('wheel', (event) => {
        if (element('control-set').disabled || !event.deltaY)
            return;
        event.preventDefault();
        speeds.faster(event.deltaY < 0 ? speedKeyStep : -speedKeyStep);
    }, { passive: false });
}

// The page's keys, listed on it. The space bar pauses from anywhere but the
// controls that use it themselves (a button presses, a list opens, a file
// picker opens); held down, it toggles once. The others work while no list
// or field has the focus, as those take keys of their own. A control that a
// pointer focused, though, gives every key back to the tunnel: after a click
// on a checkbox, F still goes fullscreen, and ← after a click on a slider
// turns as ← does anywhere. One reached with the keyboard keeps its keys.
function connectKeys(speeds) {
    let pointerDown = false;
    let byPointer = null;
    document.addEventListener('pointerdown', () => {
        pointerDown = true;
    }, true);
    document.addEventListener('pointerup', () => {
        pointerDown = false;
    }, true);
    document.addEventListener('focusin', (event) => {
        byPointer = pointerDown ? event.target : null;
    });
    const ownKeys = (target) => Boolean(target) && target !== byPointer;
    const keys = {
        f: toggleFullscreen,
        ArrowUp: () => speeds.faster(speedKeyStep),
        ArrowDown: () => speeds.faster(-speedKeyStep),
        ArrowRight: () => speeds.turnFaster(speedKeyStep),
        ArrowLeft: () => speeds.turnFaster(-speedKeyStep),
        r: speeds.reset,
    };
    document.addEventListener('keydown', (event) => {
        if (event.key === 'Tab' && document.fullscreenElement)
            showControlsForAWhile();
        if (event.ctrlKey || event.altKey || event.metaKey || element('control-set').disabled)
            return;
        const target = event.target instanceof Element ? event.target : null;
        const own = ownKeys(target);
        if (event.key === ' ') {
            if (own && target.closest('button, select, input[type="file"], a'))
                return;
            event.preventDefault();
            if (!event.repeat)
                speeds.togglePause();
            return;
        }
        const act = keys[event.key.length === 1 ? event.key.toLowerCase() : event.key];
        if (!act || (own && target.closest('select, input, textarea')))
            return;
        event.preventDefault();
        act();
    });
}

// The texture, the rows per depth and the fog.
function connectLooks() {
    const { settings } = state;
    const select = element('texture');
    for (const id of state.module.textureNames)
        addTextureChoice(id, id === 'xor' ? 'XOR' : id[0].toUpperCase() + id.slice(1));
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
    for (const [id, key, number] of [['repeats', 'repeats', true], ['twist', 'twist', true], ['fit', 'fit', false],
        ['pixel-shape', 'pixelShape', false]]) {
        const select = element(id);
        select.value = settings[key];
        select.addEventListener('change', () => {
            settings[key] = number ? Number(select.value) : select.value;
            fitTo();
            showLink();
            redraw();
        });
    }
    const fog = element('fog');
    fog.checked = settings.fog;
    fog.addEventListener('change', () => setFog(fog.checked));
    setFog(settings.fog);
}

// The file pickers and the buttons that save files; a press clears the last
// message.
function connectFiles() {
    element('image-mirror').addEventListener('change', mirrorImage);
    element('image-file').addEventListener('change', (event) => {
        if (event.target.files.length)
            useImage(event.target.files[0]);
    });
    element('array-file').addEventListener('change', (event) => {
        if (event.target.files.length)
            openArray(event.target.files[0]);
    });
    const onClick = (id, act) => element(id).addEventListener('click', () => {
        say('');
        act();
    });
    onClick('built-tables', showBuiltTables);
    onClick('download', download);
    onClick('download-header', () => save(new Blob([tablesHeader(state.module.builtTables())], { type: 'text/x-c' }),
        'conicarr.h'));
    onClick('download-png', savePng);
    element('recording').hidden = !canRecord();
    onClick('record', saveRecording);
    for (const button of document.querySelectorAll('button.copy')) {
        button.addEventListener('click', () => {
            const code = element(button.dataset.code).textContent;
            navigator.clipboard.writeText(code).then(() => say(`Copied: ${button.textContent.replace(/^Copy /, '')}.`),
                () => say('The browser refused the clipboard: select the code and copy it by hand.', true));
        });
    }
}

// A file dropped anywhere on the page, the tunnel outlined while one is
// dragged over it.
function connectDrops() {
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

export function connectControls() {
    // Whatever the user does next, the last message has had its say.
    element('controls').addEventListener('input', () => say(''));
    element('controls').addEventListener('submit', (event) => event.preventDefault());
    const speeds = connectSpeeds();
    connectKeys(speeds);
    connectHands(speeds);
    connectLooks();
    connectFiles();
    connectFullscreen();
    connectDrops();
}
