// What the user brings: a built-in texture or an image of their own as the
// texture, an array file's tables to fly through, and the way back to the
// tables built here. The last choice of each kind wins.
import { arrayBytes } from './conic_module.js';
import { element, showLink, state } from './page_state.js';
import { describeTables, redraw, say, shortName } from './page_view.js';

// One of the library's textures, made by the module when chosen, or the
// user's image, kept as the texture it became.
export function useTexture(id) {
    const kind = state.module.textureNames.indexOf(id);
    if (kind >= 0) {
        state.module.makeTexture(kind);
        state.settings.texture = id;
    } else if (state.textures.has(id)) {
        state.module.texture.set(state.textures.get(id));
    } else {
        return;
    }
    state.own.image = kind < 0;
    showLink();
    redraw();
}

export function addTextureChoice(id, name) {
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

// The user's picture as the module takes it: as it is, or mirrored into
// four (itself, then flipped to its right, below, and both), whose edges
// meet their opposites, so that it tiles round and along the tunnel without
// a seam. A picture larger than the module takes is shrunk to fit by the
// browser first, smoothed.
function pictureOf(bitmap, mirrored) {
    const copies = mirrored ? 2 : 1;
    const side = state.module.pictureSide / copies;
    const scale = Math.min(1, side / bitmap.width, side / bitmap.height);
    const width = Math.max(1, Math.round(bitmap.width * scale));
    const height = Math.max(1, Math.round(bitmap.height * scale));
    const picture = new OffscreenCanvas(width * copies, height * copies);
    const drawing = picture.getContext('2d', { willReadFrequently: true });
    drawing.imageSmoothingQuality = 'high';
    for (let across = 0; across < copies; ++across) {
        for (let down = 0; down < copies; ++down) {
            drawing.setTransform(across ? -1 : 1, 0, 0, down ? -1 : 1, across * 2 * width, down * 2 * height);
            drawing.drawImage(bitmap, 0, 0, width, height);
        }
    }
    return drawing.getImageData(0, 0, picture.width, picture.height);
}

// Made into a texture by the library: each texel the pixel nearest its
// centre, laid over black.
function makeImageTexture() {
    const picture = pictureOf(state.picture, element('image-mirror').checked);
    state.module.textureFromPicture(picture.data, picture.width, picture.height);
    state.textures.set('image', state.module.texture.slice());
}

export function mirrorImage() {
    if (!state.picture)
        return;
    makeImageTexture();
    if (element('texture').value === 'image')
        useTexture('image');
}

// Any size the browser can decode; the picture is kept, to be made again
// when mirrored or not.
function showImage(file, bitmap) {
    const size = `${bitmap.width} × ${bitmap.height}`;
    state.picture?.close();
    state.picture = bitmap;
    makeImageTexture();
    addTextureChoice('image', `Your image: ${shortName(file.name)} (${size})`);
    useTexture('image');
    say('');
}

export async function useImage(file) {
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
export async function openArray(file, choice = ++state.latest.tables) {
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
export async function useDroppedFile(file) {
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

export function showBuiltTables() {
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
