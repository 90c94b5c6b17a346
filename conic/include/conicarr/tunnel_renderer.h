// One frame of the tunnel drawn from the tables: each pixel takes the texel
// the cell's angle and depth name in a 256 x 256 texture, wrapping on both
// axes. Integers only, no allocation, no output: the caller owns every buffer.
//
// What a frame is drawn of: the view (TunnelView: turn, move, rows per
// depth), and in the shaped overloads the tunnel's shape too (TunnelShape:
// repeats, twist). The pixel forms: 32-bit texels, any pixel format; 8-bit
// texels, palette pictures; 8-bit texels shaded by depth through a shade
// table; 32-bit texels fogged by depth. The frame's size: a whole scale,
// 320 * s x 200 * s (FrameScale); whole column and row factors apart
// (FrameFactors); or any width and height, each pixel the cell under its
// centre (FrameSize). placeFrame places a frame in a larger buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include <conicarr/conic_export.h>
#include <conicarr/conic_tables.h>

namespace conicarr {

inline constexpr int textureSide = 256;  // textures are 256 x 256 texels, row 0 first

// Where the frame looks into the texture. Any int is fine for turn, move and
// rowsPerDepth: only their low 8 bits matter, so -1 is 255 and 256 is 0.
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

// The shape of the tunnel, beyond the view: the texture repeated around it
// and twisted into a spiral. A cell's texture column becomes
//   (angle * repeats + turn + depth * twist) & 255
// with the cell's own depth; its texture row stays
//   (depth * rowsPerDepth + move) & 255.
// repeats is 1 to 16; twist is any int, signed, texture columns per depth
// step (only its low 8 bits matter). Repeats 1 and twist 0, the defaults,
// draw exactly the frames of the overloads above.
struct TunnelShape {
    int repeats = 1;
    int twist = 0;
};

// A frame of any size in pixels. Pixel (px, py) shows the cell under its
// centre, the nearest cell:
//   column = ((2 * px + 1) * 320) / (2 * width)
//   row    = ((2 * py + 1) * 200) / (2 * height)
// (integer division, every pixel written). When width is 320 * c and
// height 200 * r this is exactly cell (px / c, py / r): the frame of whole
// column and row factors is the same rule, drawn by a faster way.
struct FrameSize {
    int width;
    int height;
};

// Whole column and row factors, each 1 or more: a frame of 320 * columns x
// 200 * rows pixels, each cell columns pixels wide and rows tall.
struct FrameFactors {
    int columns;
    int rows;
};

// The size of the frame of whole factors; {0, 0}, which drawTunnel refuses,
// for a factor below 1 or a frame too large for an int.
constexpr FrameSize frameSizeOf(FrameFactors factors)
{
    if (factors.columns < 1 || factors.rows < 1 || factors.columns > 2147483647 / screenColumns ||
        factors.rows > 2147483647 / screenRows)
        return FrameSize{0, 0};
    return FrameSize{screenColumns * factors.columns, screenRows * factors.rows};
}

// The four pixel forms above, shaped and of any size: the pixel is the form's
// pixel of the cell FrameSize names, the texel picked by the shaped rule,
// the shade or fog by the cell's own depth. Pixel (px, py) is at byte
// py * pitch + px * sizeof(pixel) of pixels, and nothing outside the
// width x height frame is written (the bytes between a row's end and the
// pitch are left as they are).
//
// Returns false, drawing nothing, when the texture, the shades or pixels is
// null, the width or height is below 1, repeats is outside 1 to 16, or the
// pitch is shorter than a row of the frame or not a whole number of pixels.
CONICARR_API bool drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const TunnelView& view,
                             const TunnelShape& shape, FrameSize size, std::uint32_t* pixels, RowPitch pitch);
CONICARR_API bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const TunnelView& view,
                             const TunnelShape& shape, FrameSize size, std::uint8_t* pixels, RowPitch pitch);
CONICARR_API bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const std::uint8_t* shades,
                             const TunnelView& view, const TunnelShape& shape, FrameSize size, std::uint8_t* pixels,
                             RowPitch pitch);
CONICARR_API bool drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const std::uint8_t* shadeOfDepth,
                             const TunnelView& view, const TunnelShape& shape, FrameSize size, std::uint32_t* pixels,
                             RowPitch pitch);

// The same with whole factors: frameSizeOf(factors).
inline bool drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const TunnelView& view,
                       const TunnelShape& shape, FrameFactors factors, std::uint32_t* pixels, RowPitch pitch)
{
    return drawTunnel(tables, texture, view, shape, frameSizeOf(factors), pixels, pitch);
}
inline bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const TunnelView& view,
                       const TunnelShape& shape, FrameFactors factors, std::uint8_t* pixels, RowPitch pitch)
{
    return drawTunnel(tables, texture, view, shape, frameSizeOf(factors), pixels, pitch);
}
inline bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const std::uint8_t* shades,
                       const TunnelView& view, const TunnelShape& shape, FrameFactors factors, std::uint8_t* pixels,
                       RowPitch pitch)
{
    return drawTunnel(tables, texture, shades, view, shape, frameSizeOf(factors), pixels, pitch);
}
inline bool drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const std::uint8_t* shadeOfDepth,
                       const TunnelView& view, const TunnelShape& shape, FrameFactors factors, std::uint32_t* pixels,
                       RowPitch pitch)
{
    return drawTunnel(tables, texture, shadeOfDepth, view, shape, frameSizeOf(factors), pixels, pitch);
}

// Placing a frame in a larger buffer of pixels.
//
// The pixel shape: square, or the 4:3 screen's, where a 320 x 200 picture
// filled the screen with pixels 5 wide and 6 tall.
enum class PixelShape : int { square = 0, crt = 1 };
// How the frame fills the buffer:
// - wholeFactors: the largest whole factors for the pixel shape. Square:
//   columns = rows = min(width / 320, height / 200). crt: the largest rows
//   with columns = max(1, round(5 * rows / 6)) (halves up) such that the
//   frame fits. None (a zero size) when even 320 x 200 does not fit.
// - fit: the largest size of the pixel shape's picture, 320:200 square or
//   4:3 crt, that fits (the other side rounded down).
// - stretch: the whole buffer.
enum class FrameFit : int { wholeFactors = 0, fit = 1, stretch = 2 };
// The frame's size and its origin in the buffer, centred (the odd pixel of
// the margin right and below). Drawing at pixels + y * pitch + x * sizeof(pixel)
// with the buffer's pitch touches nothing outside the frame; a zero size
// (a buffer below 1 x 1, or no whole factor that fits) draws nothing.
struct FramePlacement {
    int x;
    int y;
    FrameSize size;
};
CONICARR_API FramePlacement placeFrame(int bufferWidth, int bufferHeight, PixelShape shape, FrameFit fit);

}  // namespace conicarr
