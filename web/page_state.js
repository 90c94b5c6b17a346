// What the page is set to, and the link that carries it. The settings live
// in state, and only there; the address holds them as a query, which the
// page reads back at load.
// Opened with ?test, the page gives scripts that drive it a handle.
export const testing = new URLSearchParams(location.search).has('test');
export const rowsPerDepthChoices = [1, 2, 4, 8];

export const element = (id) => document.getElementById(id);

export const state = {
    // What the link carries. Texture rows per unit of depth: at 2 the
    // depth, 0 to 198, runs through the texture about one and a half times.
    settings: { forward: 48, turning: 16, texture: 'checkerboard', rowsPerDepth: 2, fog: true, paused: false,
        repeats: 1, twist: 0, fit: 'wholeFactors', pixelShape: 'square' },
    // The position is counted in 1/rate of a texel, where rate is the
    // display's frames a second: each frame adds the speed, a whole number,
    // so the texels stepped frame by frame are as even as whole texels
    // allow, whatever the timestamps' jitter. The flight goes into the
    // tunnel: the move falls.
    motion: { rate: 60, intervals: [], turn: 0, move: 0, lastTime: null },
    // The frame's place in its area, in device pixels, and the area's last
    // size, to place it again when the fit changes.
    frame: { count: 0, pending: 0, dirty: true, factor: 0, shown: { width: 320, height: 200 }, area: null, turn: 0, move: 0 },
    timing: { frames: 0, drawing: 0, showing: 0 },
    // The last choice of each kind wins: a decode that ends after a later
    // choice is dropped.
    latest: { texture: 0, tables: 0 },
    // The user's own image or tables are shown: the link cannot carry them.
    own: { image: false, tables: false },
    textures: new Map(),
    module: null,
    image: null,
    // The user's picture, decoded, kept to be made into a texture again.
    picture: null,
    builtCrcs: '',
    lastDownload: null,
    idleTimer: 0,
};

export const wrap = (value, period = 256) => ((value % period) + period) % period;
// The texel a position in 1/rate of a texel stands on.
export const texel = (position) => wrap(Math.floor(position / state.motion.rate));

// The address: the settings as a query, without the user's own files; while
// paused, the flight's place too, so that the link opens on the frame seen.
// (While flying the place changes every frame, and the address is written
// only when a setting changes.)
function linkQuery() {
    const { forward, turning, texture, rowsPerDepth, fog, paused, repeats, twist, fit, pixelShape } = state.settings;
    const query = new URLSearchParams({ forward, turning });
    if (!state.own.image)
        query.set('texture', texture);
    query.set('rows', rowsPerDepth);
    query.set('fog', fog ? 'on' : 'off');
    query.set('paused', paused ? 'yes' : 'no');
    query.set('repeats', repeats);
    query.set('twist', twist);
    query.set('size', fit);
    query.set('pixels', pixelShape);
    if (paused) {
        query.set('turn', texel(state.motion.turn));
        query.set('move', texel(state.motion.move));
    }
    return query;
}

// Called on each change of a setting, never per frame.
export function showLink() {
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
export function readLink(settings) {
    const query = new URLSearchParams(location.search);
    const speed = (name, input) => {
        const value = Number(query.get(name));
        if (query.has(name) && Number.isInteger(value) && value >= Number(input.min) && value <= Number(input.max))
            settings[name] = value;
    };
    speed('forward', element('forward'));
    speed('turning', element('turning'));
    if (state.module.textureNames.includes(query.get('texture')))
        settings.texture = query.get('texture');
    const rowsPerDepth = Number(query.get('rows'));
    if (rowsPerDepthChoices.includes(rowsPerDepth))
        settings.rowsPerDepth = rowsPerDepth;
    if (['on', 'off'].includes(query.get('fog')))
        settings.fog = query.get('fog') === 'on';
    if (['yes', 'no'].includes(query.get('paused')))
        settings.paused = query.get('paused') === 'yes';
    // One of a list's options, as the list holds them.
    const choice = (name, id, key, number) => {
        const offered = [...element(id).options].map((option) => option.value);
        if (offered.includes(query.get(name)))
            settings[key] = number ? Number(query.get(name)) : query.get(name);
    };
    choice('repeats', 'repeats', 'repeats', true);
    choice('twist', 'twist', 'twist', true);
    choice('size', 'fit', 'fit', false);
    choice('pixels', 'pixel-shape', 'pixelShape', false);
    const place = (name) => {
        const value = Number(query.get(name));
        if (query.has(name) && Number.isInteger(value) && value >= 0 && value < 256)
            state.motion[name] = value * state.motion.rate;
    };
    place('turn');
    place('move');
}
