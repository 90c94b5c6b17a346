// What the browser tests feed the page: a seeded texture of raw RGBA texels,
// PNG pictures, and CRC-32 for both.
import { deflateSync } from 'node:zlib';

const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let bit = 0; bit < 8; ++bit)
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

export function crc32(bytes) {
    let crc = 0xffffffff;
    for (const byte of bytes)
        crc = crcTable[(crc ^ byte) & 255] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
}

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

// An 8-bit RGB PNG of width x height, each pixel [r, g, b] from colour(x, y).
export function makePng(width, height, colour) {
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    const rows = Buffer.alloc(height * (1 + width * 3));
    for (let y = 0; y < height; ++y) {
        const start = y * (1 + width * 3);
        for (let x = 0; x < width; ++x)
            rows.set(colour(x, y), start + 1 + x * 3);
    }
    const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    return Buffer.concat([signature, chunk('IHDR', header), chunk('IDAT', deflateSync(rows)),
        chunk('IEND', Buffer.alloc(0))]);
}
