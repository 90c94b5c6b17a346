// Textures and shades for drawTunnel: the built-in 256 x 256 textures, any
// decoded picture made into one, the fog's shade of each depth, and the
// shade table the shaded 8-bit form takes, built from a palette and a fog
// colour. Whole numbers and the library's own sine only, so every build
// makes the same bytes; nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include <conicarr/conic_export.h>

namespace conicarr {

// A 32-bit texel here holds red in bits 0-7, green in 8-15, blue in 16-23
// and alpha in 24-31 (0xAABBGGRR): RGBA bytes in memory on a little-endian
// machine, and the alpha in the byte the fogged drawTunnel keeps.
//
// The built-in textures. Each is 256 x 256 opaque texels, row 0 first, and
// tiles without a seam: its pattern repeats every 256 texels (or a divisor
// of 256) both ways, so row 255 meets row 0 and column 255 meets column 0
// as any two neighbouring rows or columns inside do.
//   checkerboard  eight squares round the tunnel and eight along it, amber
//                 and blue, each lit a little toward its middle
//   bricks        bricks in courses of 16 texels, 32 long, every other
//                 course half a brick along, in mortar
//   rings         rings of colour along the tunnel, 64 rows a turn of hue,
//                 crossed by faint ribs round it, 16 columns apart
//   plasma        a plasma of sines with whole periods in 256 texels
//   xorPattern    grey, column XOR row ("xor")
// The first four are the browser page's; their hues differ more than their
// brightness.
enum class TextureKind : int { checkerboard = 0, bricks = 1, rings = 2, plasma = 3, xorPattern = 4 };
inline constexpr int textureKindCount = 5;

// Fills texels (256 * 256 of them) with the texture. Returns false, writing
// nothing, for a null texels or a kind outside the list.
CONICARR_API bool makeTexture(TextureKind kind, std::uint32_t* texels);

// The texture's name, as the page and conicview call it: "checkerboard",
// "bricks", "rings", "plasma", "xor"; nullptr for a kind outside the list.
CONICARR_API const char* textureName(TextureKind kind);

// The kind named so (exactly, as textureName gives it); false, kind
// untouched, for any other name or a null one.
CONICARR_API bool findTexture(const char* name, TextureKind& kind);

// A decoded picture, width x height pixels of RGBA bytes, row 0 first and
// rows stride bytes apart, made into a 256 x 256 texture by one rule: texel
// (column, row) is the pixel nearest its centre,
//   x = ((2 * column + 1) * width) / 512,   y = ((2 * row + 1) * height) / 512
// (integer division), laid over black: each colour byte c of alpha a
// becomes (c * a + 127) / 255, and the texel is opaque. An opaque picture's
// colours are kept exactly, and one of 256 x 256 pixels is copied as it is.
// Returns false, writing nothing, for a null pointer, a width or height
// below 1, or a stride shorter than a row of pixels.
CONICARR_API bool textureFromPixels(const std::uint8_t* rgba, int width, int height, std::ptrdiff_t stride,
                                    std::uint32_t* texels);

// The fog's curve, the browser page's: depth d is shaded
//   s = round(255 * min(1, d / fogClearDepth) ^ 1.5)
// (halves rounded up, computed exactly in whole numbers), 0 at the centre,
// the tunnel's far end, and 255, the texel as it is, from depth 150 on.
inline constexpr int fogClearDepth = 150;

// Fills shadeOfDepth (256 entries, one for every depth a byte can hold)
// with the fog's curve, for the fogged drawTunnel. False for a null one.
CONICARR_API bool makeFogShades(std::uint8_t* shadeOfDepth);

// The shade table the shaded 8-bit drawTunnel takes, for a picture of 256
// colours (paletteRgb: 256 red, green, blue triples, 768 bytes) fogged
// toward fogRgb (3 bytes). Entry [depth * 256 + texel] is the palette
// index nearest the texel's colour mixed toward the fog by that depth's
// shade s: each channel c with the fog's f becomes
//   (c * s + f * (255 - s) + 127) / 255
// which, toward black, is the fogged drawTunnel's (c * s + 127) / 255. The
// nearest colour is the one at the least squared distance in RGB,
// (r - r')^2 + (g - g')^2 + (b - b')^2, the lowest index on a tie. Where
// s is 255 the texel's own colour is mixed, so with 256 distinct colours
// that row is the identity. Returns false, writing nothing, for a null
// pointer.
//   shadeOfDepth: the 256 shades to mix by; the form without it takes the
//   fog's curve (makeFogShades).
CONICARR_API bool makeShadeTable(const std::uint8_t* paletteRgb, const std::uint8_t* fogRgb,
                                 const std::uint8_t* shadeOfDepth, std::uint8_t* shades);
CONICARR_API bool makeShadeTable(const std::uint8_t* paletteRgb, const std::uint8_t* fogRgb, std::uint8_t* shades);

}  // namespace conicarr
