// What the page gives to take away besides conicarr.arr: the tables as a C
// header, the frame as a PNG, a few seconds of the flight as WebM.
import { columns, rows, tableCells, arrayBytes } from './conic_module.js';
import { crc32, hex } from './crc32.js';

function cArray(name, table) {
    const lines = [];
    for (let row = 0; row < rows; ++row)
        lines.push(`    {${table.subarray(row * columns, (row + 1) * columns).join(',')}}`);
    return `static const unsigned char ${name}[${rows}][${columns}] = {\n${lines.join(',\n')}\n};\n`;
}

// Two named arrays, [row][column], as a demo embeds its tables; conicexport
// -f c-tables writes the same bytes, which its tests check.
export function tablesHeader(tables) {
    const angle = tables.subarray(0, tableCells);
    const depth = tables.subarray(tableCells, arrayBytes);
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

// The frame as a PNG of width x height pixels, unsmoothed.
export function framePng(canvas, width, height) {
    const out = new OffscreenCanvas(width, height);
    const drawing = out.getContext('2d');
    drawing.imageSmoothingEnabled = false;
    drawing.drawImage(canvas, 0, 0, out.width, out.height);
    return out.convertToBlob({ type: 'image/png' });
}

export const canRecord = () => typeof MediaRecorder === 'function' && MediaRecorder.isTypeSupported('video/webm') &&
    typeof HTMLCanvasElement.prototype.captureStream === 'function';

// The canvas for seconds, as WebM, each cell factor x factor pixels,
// unsmoothed. The frame is copied and sent at every display frame, drawn
// anew or not, so that a still tunnel records as a still video of the
// length asked for rather than as the one frame it drew.
export function recordCanvas(canvas, seconds, factor) {
    const copy = document.createElement('canvas');
    copy.width = canvas.width * factor;
    copy.height = canvas.height * factor;
    const drawing = copy.getContext('2d', { alpha: false });
    drawing.imageSmoothingEnabled = false;
    const stream = copy.captureStream(0);
    const [track] = stream.getVideoTracks();
    const recorder = new MediaRecorder(stream, { mimeType: 'video/webm' });
    const parts = [];
    let recording = true;
    const send = () => {
        if (!recording)
            return;
        drawing.drawImage(canvas, 0, 0, copy.width, copy.height);
        track.requestFrame();
        requestAnimationFrame(send);
    };
    recorder.addEventListener('dataavailable', (event) => parts.push(event.data));
    const done = new Promise((resolve) => recorder.addEventListener('stop', () => {
        track.stop();
        resolve(new Blob(parts, { type: 'video/webm' }));
    }));
    // Timed from the recorder's start, which a busy machine may delay.
    recorder.addEventListener('start', () => setTimeout(() => {
        recording = false;
        recorder.stop();
    }, seconds * 1000), { once: true });
    recorder.start();
    send();
    return done;
}
