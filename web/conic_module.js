// The WebAssembly module behind plain functions: the tables, the texture,
// the fog's shades and the frame as views of its memory, which never grows,
// so the views stay valid; the library's textures and its way of making a
// picture into one. Nothing else in the page touches the exports.

// The sizes of the module's buffers, which the rest of the page takes from
// here: the cells of a table, the array file's two tables, the texture.
export const columns = 320;
export const rows = 200;
export const tableCells = columns * rows;
export const arrayBytes = 2 * tableCells;
export const textureSide = 256;
export const textureBytes = textureSide * textureSide * 4;
// The library's PixelShape and FrameFit, in their order.
export const pixelShapes = ['square', 'crt'];
export const fits = ['wholeFactors', 'fit', 'stretch'];
// The page in one file puts the module's wasm here, gzipped, as base64.
const packedWasm = null;
export const inOneFile = packedWasm !== null;

// A module with one SIMD128 instruction: the page's module is built with
// them, so a browser that refuses this one cannot run it.
const simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1, 6, 0,
    65, 0, 253, 15, 11]);

// What the browser lacks for the module, in the page's words, or ''.
export function missingWasm() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
        return 'This browser offers no WebAssembly (or has it turned off), ' +
            'so the page cannot build the tables or draw the tunnel.';
    if (!WebAssembly.validate(simdProbe))
        return 'This browser\'s WebAssembly has no SIMD, the vector instructions the page\'s module is built with, ' +
            'so the page cannot build the tables or draw the tunnel. A current browser has it.';
    return '';
}

async function unpackedWasm() {
    const bytes = Uint8Array.from(atob(packedWasm), (c) => c.charCodeAt(0));
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
}

export async function loadTunnelModule() {
    const { default: loadModule } = await import('./conic_web.js');
    // emscripten's own words go to the console, as warnings; the page says
    // what failed in its own.
    const options = { printErr: (text) => console.warn(text) };
    if (packedWasm)
        options.wasmBinary = await unpackedWasm();
    const wasm = await loadModule(options);
    const heap = wasm.HEAPU8;
    const view = (pointer, bytes) => heap.subarray(pointer, pointer + bytes);
    const text = (pointer) => new TextDecoder().decode(heap.subarray(pointer, heap.indexOf(0, pointer)));
    return {
        build: () => wasm._conic_web_build(),
        // The angle table then the depth table, as an array file holds them.
        builtTables: () => view(wasm._conic_web_built_tables(), arrayBytes),
        shownTables: () => view(wasm._conic_web_shown_tables(), arrayBytes),
        texture: view(wasm._conic_web_texture(), textureBytes),
        shades: view(wasm._conic_web_shades(), 256),
        frame: new Uint8ClampedArray(heap.buffer, wasm._conic_web_frame(), tableCells * 4),
        // The frame at a view: where it looks, the texture rows per depth,
        // fogged or not, the texture's repeats round the tunnel and its
        // twist along it.
        draw: ({ turn, move, rowsPerDepth, fog, repeats, twist }) =>
            wasm._conic_web_draw(turn, move, rowsPerDepth, fog ? 1 : 0, repeats, twist),
        // Where the frame goes in an area of device pixels: the library's
        // placeFrame, for a pixel shape (square, crt) and a fit
        // (wholeFactors, fit, stretch).
        place(width, height, pixelShape, fit) {
            const at = wasm._conic_web_place(width, height, pixelShapes.indexOf(pixelShape), fits.indexOf(fit));
            const [x, y, w, h] = new Int32Array(heap.buffer, at, 4);
            return { x, y, width: w, height: h };
        },
        // An array file's first bytes and its size: '' when its tables are
        // the ones shown now, else why they are not, in the library's words.
        open(bytes, size) {
            heap.set(bytes, wasm._conic_web_opened_bytes());
            return wasm._conic_web_open(size) === 0 ? '' : text(wasm._conic_web_message());
        },
        showBuilt: () => wasm._conic_web_show_built(),
        // The library's textures by name, in its order; one made into the
        // texture drawn.
        textureNames: Array.from({ length: wasm._conic_web_texture_kinds() },
            (_, kind) => text(wasm._conic_web_texture_name(kind))),
        makeTexture: (kind) => wasm._conic_web_make_texture(kind) === 1,
        // A decoded picture's RGBA bytes, at most pictureSide a side, made
        // into the texture drawn by the library's nearest-pixel rule.
        pictureSide: wasm._conic_web_picture_side(),
        textureFromPicture(rgba, width, height) {
            heap.set(rgba, wasm._conic_web_picture());
            return wasm._conic_web_texture_from_picture(width, height) === 1;
        },
    };
}
