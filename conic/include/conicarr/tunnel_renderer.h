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
//
// The flight: the depth grows from the screen's centre, the far end of the
// tunnel, to its corners, the nearest the viewer, and texture row r shows at
// depth (r - move) / rowsPerDepth. So a move that falls from frame to frame
// flies into the tunnel, each ring coming toward the viewer; a rising move
// backs out. A positive forward speed is a falling move.
struct TunnelView {
    int turn = 0;          // added to every angle: texture columns
    int move = 0;          // added to every depth row: texture rows
    int rowsPerDepth = 1;  // texture rows per unit of depth
};

// How many pixels across and down each cell becomes: the frame is
// 320 * factor x 200 * factor pixels.
struct FrameScale {
    constexpr explicit FrameScale(int times) : factor(times) {}
    int factor;
};

// The distance in bytes from the start of one row of pixels to the next,
// as SDL's pitch and stb's stride_in_bytes give it.
struct RowPitch {
    constexpr explicit RowPitch(std::ptrdiff_t inBytes) : bytes(inBytes) {}
    std::ptrdiff_t bytes;
};

// Pixel (px, py) of the frame, at byte py * pitch + px * sizeof(pixel) of
// pixels, is texture[((depth * rowsPerDepth + move) & 255) * 256 +
// ((angle + turn) & 255)] of the cell (px / scale, py / scale). The bytes
// between the end of the frame's row and the pitch are left as they are.
//
// Returns false, drawing nothing, when the scale is below 1 or the pitch is
// shorter than a row of the frame or not a whole number of pixels.
// 32-bit texels fit any pixel format; 8-bit ones make palette pictures.
CONICARR_API bool drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const TunnelView& view,
                             FrameScale scale, std::uint32_t* pixels, RowPitch pitch);
CONICARR_API bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const TunnelView& view,
                             FrameScale scale, std::uint8_t* pixels, RowPitch pitch);

// 8-bit texels shaded by depth, for a palette picture that darkens toward
// the far end: the pixel is shades[depth * 256 + texel], the cell's own depth
// (not the texture row, which moves) picking how the texel looks there.
// shades holds 256 x 256 entries, a row for every depth a byte can hold.
CONICARR_API bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const std::uint8_t* shades,
                             const TunnelView& view, FrameScale scale, std::uint8_t* pixels, RowPitch pitch);

// 32-bit texels fogged by depth, for RGBA or BGRA frames that fade toward
// the far end: the cell's own depth picks a shade s = shadeOfDepth[depth],
// and each of the texel's three low-order bytes c (bits 0-7, 8-15 and
// 16-23) becomes (c * s + 127) / 255 (integer division: s = 255 keeps the
// byte, s = 0 makes it 0), while the high-order byte (bits 24-31), the
// alpha of RGBA and BGRA bytes on a little-endian machine, is kept.
// shadeOfDepth holds 256 entries, one for every depth a byte can hold. Both
// shaded forms place pixels and refuse a scale or pitch as the others do.
CONICARR_API bool drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const std::uint8_t* shadeOfDepth,
                             const TunnelView& view, FrameScale scale, std::uint32_t* pixels, RowPitch pitch);

}  // namespace conicarr
