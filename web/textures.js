// The built-in textures, made here rather than shipped: 256 x 256 opaque
// RGBA texels, row 0 first. Every pattern repeats within 256 texels both
// ways, so it wraps round the tunnel and along it without a seam.

const side = 256;

function makeTexture(texel) {
    // Clamped, so a shade rounds to the nearest byte and never wraps.
    const rgba = new Uint8ClampedArray(side * side * 4);
    for (let row = 0; row < side; ++row) {
        for (let column = 0; column < side; ++column) {
            const [r, g, b] = texel(column, row);
            const at = (row * side + column) * 4;
            rgba[at] = r;
            rgba[at + 1] = g;
            rgba[at + 2] = b;
            rgba[at + 3] = 255;
        }
    }
    return new Uint8Array(rgba.buffer);
}

const turnOf = (texels) => (2 * Math.PI) / texels;

// Eight tiles round the tunnel and eight along it, each lit a little
// toward its middle so that the tiles read as tiles when small. The two
// colours differ in hue far more than in relative luminance, so that tiles
// sweeping past do not flash.
function checkerboard(column, row) {
    const light = ((column >> 5) + (row >> 5)) & 1;
    const edge = Math.min(column & 31, 31 - (column & 31), row & 31, 31 - (row & 31));
    const shade = 0.85 + 0.15 * Math.min(edge, 6) / 6;
    return light ? [235 * shade, 160 * shade, 40 * shade] : [90 * shade, 150 * shade, 255 * shade];
}

// Bricks in courses of 16 texels, every other course half a brick along.
function bricks(column, row) {
    const course = row >> 4;
    const along = (column + (course & 1) * 16) & 31;
    const mortar = (row & 15) < 2 || along < 2;
    if (mortar)
        return [190, 185, 170];
    const tint = ((course * 7 + ((column + (course & 1) * 16) >> 5) * 13) % 5) * 8;
    return [150 + tint, 60 + tint / 2, 40];
}

// Rings of colour along the tunnel, crossed by faint ribs round it; the
// hues swing more than the brightness.
function rings(column, row) {
    const hue = row * turnOf(64);
    const rib = 0.9 + 0.1 * Math.cos(column * turnOf(16));
    return [
        (160 + 80 * Math.sin(hue)) * rib,
        (150 + 20 * Math.sin(hue + 2.1)) * rib,
        (160 + 90 * Math.sin(hue + 3.6)) * rib,
    ];
}

// A plasma of sines with whole periods in 256 texels, in hues of about one
// brightness.
function plasma(column, row) {
    const u = column * turnOf(side);
    const v = row * turnOf(side);
    const field = Math.sin(3 * u) + Math.sin(2 * v) + Math.sin(2 * u + 3 * v) + Math.sin(5 * u - v);
    const phase = field * 0.8;
    return [170 + 45 * Math.sin(phase), 150 + 15 * Math.sin(phase + 2.0), 160 + 90 * Math.cos(phase * 1.5)];
}

export const builtInTextures = [
    { id: 'checkerboard', name: 'Checkerboard', make: () => makeTexture(checkerboard) },
    { id: 'bricks', name: 'Bricks', make: () => makeTexture(bricks) },
    { id: 'rings', name: 'Rings', make: () => makeTexture(rings) },
    { id: 'plasma', name: 'Plasma', make: () => makeTexture(plasma) },
];
