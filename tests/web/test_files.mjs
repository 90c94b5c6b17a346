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
