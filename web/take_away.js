// What the page gives to take away besides conicarr.arr: the tables as a C
// header, the frame as a PNG, a few seconds of the flight as WebM.
import { crc32 } from './crc32.js';

const hex = (value) => '0x' + value.toString(16).toUpperCase().padStart(8, '0');

function cArray(name, table) {
    const rows = [];
    for (let row = 0; row < 200; ++row)
        rows.push(`    {${table.subarray(row * 320, (row + 1) * 320).join(',')}}`);
    return `static const unsigned char ${name}[200][320] = {\n${rows.join(',\n')}\n};\n`;
}

// Two named arrays, [row][column], as a demo embeds its tables; conicexport
// -f c-tables writes the same bytes, which its tests check.
export function tablesHeader(tables) {
    const angle = tables.subarray(0, 64000);
    const depth = tables.subarray(64000, 128000);
    // Lines joined rather than one template, whose lines the page in one
    // file would trim.
    return [
        '/* conicarr.h: the conic array of conicarr.',
        ' * conicarr_angle[y][x]: the angle of cell (x, y) about the screen\'s centre,',
        ` *   256 steps to the turn; angle CRC-32 ${hex(crc32(angle))}.`,
        ' * conicarr_depth[y][x]: the cell\'s depth, 0 to 198, growing with the log of',
        ` *   its distance from the centre, the tunnel's far end; depth CRC-32 ${hex(crc32(depth))}.`,
        ' * The same bytes as conicarr.arr, which holds the angle table then the depth',
        ' * table, each 200 rows of 320.',
        ' * The arrays are static: any number of files of a program may include this,',
        ' * each one that uses them holding its own copy. */',
        '#ifndef CONICARR_TABLES_H',
        '#define CONICARR_TABLES_H',
        '',
        cArray('conicarr_angle', angle),
        cArray('conicarr_depth', depth),
        '#endif',
        '',
    ].join('\n');
}

// The frame as a PNG, each cell factor x factor pixels, unsmoothed.
export function framePng(canvas, factor) {
    const out = new OffscreenCanvas(canvas.width * factor, canvas.height * factor);
    const drawing = out.getContext('2d');
    drawing.imageSmoothingEnabled = false;
    drawing.drawImage(canvas, 0, 0, out.width, out.height);
    return out.convertToBlob({ type: 'image/png' });
}

export const canRecord = () => typeof MediaRecorder === 'function' && MediaRecorder.isTypeSupported('video/webm') &&
    typeof HTMLCanvasElement.prototype.captureStream === 'function';

// The canvas as it is drawn for seconds, as WebM.
export function recordCanvas(canvas, seconds) {
    const recorder = new MediaRecorder(canvas.captureStream(60), { mimeType: 'video/webm' });
    const parts = [];
    recorder.addEventListener('dataavailable', (event) => parts.push(event.data));
    const done = new Promise((resolve) => recorder.addEventListener('stop', () => {
        recorder.stream.getTracks().forEach((track) => track.stop());
        resolve(new Blob(parts, { type: 'video/webm' }));
    }));
    recorder.start();
    setTimeout(() => recorder.stop(), seconds * 1000);
    return done;
}
