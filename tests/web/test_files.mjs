// What the browser tests feed the page: a seeded texture of raw RGBA texels,
// PNG pictures, and the page's CRC-32 for both.
import { deflateSync, inflateSync } from 'node:zlib';

import { crc32 } from '../../web/crc32.js';

// The page's own CRC-32, so that the tests and the page cannot drift apart.
export { crc32 };

// 256 x 256 opaque texels from xorshift32: no two neighbours alike, so a
// frame drawn from the wrong texel shows.
export function seededTexture(seed) {
    const rgba = Buffer.alloc(256 * 256 * 4);
    let state = seed >>> 0 || 1;
    for (let at = 0; at < rgba.length; at += 4) {
        state ^= state << 13;
        state ^= state >>> 17;
        state ^= state << 5;
        state >>>= 0;
        rgba[at] = state & 255;
        rgba[at + 1] = (state >>> 8) & 255;
        rgba[at + 2] = (state >>> 16) & 255;
        rgba[at + 3] = 255;
    }
    return rgba;
}

function chunk(type, data) {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
}

// An 8-bit PNG of width x height, each pixel [r, g, b] or [r, g, b, a] from
// colour(x, y): RGB, or RGBA when alpha is set.
export function makePng(width, height, colour, { alpha = false } = {}) {
    const channels = alpha ? 4 : 3;
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8;  // bits per sample
    header[9] = alpha ? 6 : 2;  // RGBA or RGB
    const rows = Buffer.alloc(height * (1 + width * channels));
    for (let y = 0; y < height; ++y) {
        const start = y * (1 + width * channels);
        for (let x = 0; x < width; ++x)
            rows.set(colour(x, y).slice(0, channels), start + 1 + x * channels);
    }
    const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    return Buffer.concat([signature, chunk('IHDR', header), chunk('IDAT', deflateSync(rows)),
        chunk('IEND', Buffer.alloc(0))]);
}

// The pixels of an 8-bit, non-interlaced RGB or RGBA PNG, as a browser's
// screenshot is: { width, height, channels, pixels }, rows top first.
export function readPng(png) {
    let at = 8;
    let header = null;
    const data = [];
    while (at < png.length) {
        const length = png.readUInt32BE(at);
        const type = png.toString('latin1', at + 4, at + 8);
        const body = png.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR')
            header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
        else if (type === 'IDAT')
            data.push(body);
        at += 12 + length;
    }
    const channels = { 2: 3, 6: 4 }[header.colour];
    if (header.depth !== 8 || !channels || header.interlace)
        throw new Error(`readPng: ${header.depth}-bit colour type ${header.colour} not read here`);
    const raw = inflateSync(Buffer.concat(data));
    const stride = header.width * channels;
    const pixels = Buffer.alloc(stride * header.height);
    for (let y = 0; y < header.height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const left = x >= channels ? pixels[y * stride + x - channels] : 0;
            const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
            const corner = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
            const paeth = () => {
                const p = left + up - corner;
                const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
                return a <= b && a <= c ? left : b <= c ? up : corner;
            };
            const predicted = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
            pixels[y * stride + x] = (line[x] + predicted) & 255;
        }
    }
    return { width: header.width, height: header.height, channels, pixels };
}

// What a WebM holds, read from its EBML elements: the video's size and the
// time of each frame, in seconds, as its clusters and blocks stamp them.
// MediaRecorder writes the segment and clusters with unknown sizes, so
// every element that holds others is read as a run of its children.
export function readWebm(bytes) {
    const holders = new Set([0x18538067, 0x1549a966, 0x1654ae6b, 0xae, 0xe0, 0x1f43b675, 0xa0]);
    const vint = (at, keepMarker) => {
        const first = bytes[at];
        let length = 1;
        while (length <= 8 && !(first & (0x80 >> (length - 1))))
            ++length;
        if (length > 8)
            throw new Error(`readWebm: no element at byte ${at}`);
        let value = keepMarker ? first : first & (0xff >> length);
        let unknown = value === (0xff >> length);
        for (let k = 1; k < length; ++k) {
            value = value * 256 + bytes[at + k];
            unknown &&= bytes[at + k] === 255;
        }
        return { value, length, unknown };
    };
    const unsigned = (at, size) => bytes.subarray(at, at + size).reduce((value, byte) => value * 256 + byte, 0);
    let scale = 1e6;  // nanoseconds a tick, unless the file says otherwise
    let cluster = 0;
    const video = { width: 0, height: 0, ticks: [] };
    for (let at = 0; at < bytes.length;) {
        const id = vint(at, true);
        const size = vint(at + id.length, false);
        const body = at + id.length + size.length;
        if (holders.has(id.value)) {
            at = body;
            continue;
        }
        if (size.unknown)
            throw new Error(`readWebm: element 0x${id.value.toString(16)} of unknown size`);
        if (id.value === 0x2ad7b1)
            scale = unsigned(body, size.value);
        else if (id.value === 0xb0)
            video.width = unsigned(body, size.value);
        else if (id.value === 0xba)
            video.height = unsigned(body, size.value);
        else if (id.value === 0xe7)
            cluster = unsigned(body, size.value);
        else if (id.value === 0xa3 || id.value === 0xa1) {
            const track = vint(body, false);
            const relative = (bytes[body + track.length] << 8) | bytes[body + track.length + 1];
            video.ticks.push(cluster + (relative >= 32768 ? relative - 65536 : relative));
        }
        at = body + size.value;
    }
    return { width: video.width, height: video.height, times: video.ticks.map((tick) => (tick * scale) / 1e9) };
}
