// CRC-32 of IEEE 802.3, as zlib and PNG compute it: the page quotes the
// tables' CRCs with it, and the browser tests check theirs and make PNGs
// with the same function.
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

// A CRC as the page and conicarr.h write one: 0x and eight capital digits.
export const hex = (value) => '0x' + value.toString(16).toUpperCase().padStart(8, '0');
