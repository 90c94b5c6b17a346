// One frame of the tunnel drawn from the tables: each pixel takes the texel
// the cell's angle and depth name in a 256 x 256 texture, wrapping on both
// axes. Integers only, no allocation, no output: the caller owns every buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include <conicarr/conic_export.h>
#include <conicarr/conic_tables.h>

namespace conicarr {

inline constexpr int textureSide = 256;  // textures are 256 x 256 texels, row 0 first

// Where the frame looks into the texture. Any int is fine for turn and move:
// only their low 8 bits matter, so -1 is 255 and 256 is 0.
struct TunnelView {
    int turn = 0;          // added to every angle: texture columns
    int move = 0;          // added to every depth row: texture rows
    int rowsPerDepth = 1;  // texture rows per unit of depth
};

// pixel (px, py) of the 320*scale x 200*scale frame, at pixels[py * stride + px], is
// texture[((depth * rowsPerDepth + move) & 255) * 256 + ((angle + turn) & 255)] of the cell (px / scale, py / scale).
//
// stride is in pixels, at least 320 * scale; pixels between 320 * scale and
// stride in a row are left as they are. A scale below 1 draws nothing.
// 32-bit texels fit any pixel format; 8-bit ones make palette pictures.
CONICARR_API void drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const TunnelView& view, int scale,
                             std::uint32_t* pixels, std::ptrdiff_t stride);
CONICARR_API void drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const TunnelView& view, int scale,
                             std::uint8_t* pixels, std::ptrdiff_t stride);

// 8-bit texels shaded by depth, for a palette picture that darkens toward
// the far end: the pixel is shades[depth * 256 + texel], the cell's own depth
// (not the texture row, which moves) picking how the texel looks there.
// shades holds 256 x 256 entries, a row for every depth a byte can hold.
CONICARR_API void drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const std::uint8_t* shades,
                             const TunnelView& view, int scale, std::uint8_t* pixels, std::ptrdiff_t stride);

}  // namespace conicarr
