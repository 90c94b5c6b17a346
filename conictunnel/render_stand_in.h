// TEMPORARY: the library's coming frame forms and textures, as announced,
// so that the program can be written against them; removed when they land.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <conicarr/tunnel_renderer.h>
#include <conicarr/tunnel_textures.h>

namespace conicarr {

struct TunnelShape {
    // Multiplies the angle: with 2, the texture goes round the tunnel twice.
    int repeats = 1;
    // Columns added for each depth step; the sum wraps at 256, so a negative twist winds the other
    // way.
    int twist = 0;
};
struct FrameSize {
    int width;
    int height;
};
struct FrameFactors {
    int columns;
    int rows;
};
// Multiples of the 320 x 200 picture; a factor below 1 gives 0 x 0, which standInDraw refuses.
constexpr FrameSize frameSizeOf(FrameFactors f)
{
    return f.columns < 1 || f.rows < 1 ? FrameSize{0, 0} : FrameSize{320 * f.columns, 200 * f.rows};
}
enum class PixelShape : int { square = 0, crt = 1 };
enum class FrameFit : int { wholeFactors = 0, fit = 1, stretch = 2 };
struct FramePlacement {
    int x;
    int y;
    FrameSize size;
};

inline FramePlacement placeFrame(int w, int h, PixelShape shape, FrameFit fit)
{
    if (fit == FrameFit::stretch)
        return {0, 0, {w, h}};
    if (fit == FrameFit::fit) {
        // A 320 x 200 picture shown at 4:3 is as tall as 240 square pixels. For crt in 1000 x 600,
        // the full width would need 1000 * 240 / 320 = 750 rows, too many, so the height rules:
        // 600 rows, 800 columns, placed at x = 100.
        const int tall = shape == PixelShape::crt ? 240 : 200;
        int fw = w, fh = static_cast<int>(static_cast<long long>(w) * tall / 320);
        if (fh > h) {
            fh = h;
            fw = static_cast<int>(static_cast<long long>(h) * 320 / tall);
        }
        return {(w - fw) / 2, (h - fh) / 2, {fw, fh}};
    }
    int c = 0, r = 0;
    if (shape == PixelShape::square) {
        c = r = std::min(w / 320, h / 200);
    } else {
        // Tries the tallest frame first and stops at the first whose width fits. Columns are 5/6
        // of the rows, rounded, for pixels about 6/5 as tall as wide: 1920 x 1200 gives 6 rows to
        // 5 columns, a frame of 1600 x 1200 at x = 160.
        for (int rows = h / 200; rows >= 1; --rows) {
            const int cols = std::max(1, static_cast<int>(std::lround(5.0 * rows / 6)));
            if (320 * cols <= w) {
                c = cols;
                r = rows;
                break;
            }
        }
    }
    if (c < 1)
        return {0, 0, {0, 0}};
    return {(w - 320 * c) / 2, (h - 200 * r) / 2, {320 * c, 200 * r}};
}

template <typename Pixel, typename Shade>
bool standInDraw(const ConicTables& t, const std::uint32_t* texture, const std::uint8_t* shades, const TunnelView& v,
                 const TunnelShape& s, FrameSize size, Pixel* pixels, RowPitch pitch, Shade shade)
{
    if (size.width < 1 || size.height < 1)
        return false;
    for (int py = 0; py < size.height; ++py) {
        auto* row = reinterpret_cast<Pixel*>(reinterpret_cast<std::uint8_t*>(pixels) + py * pitch.bytes);
        // Samples at the pixel's centre, hence 2 * py + 1 over twice the height. With 400 rows, py
        // 0 and 1 give table row 0 and py 2 gives 1000 / 800 = 1; the last row stays below 200.
        const int y = ((2 * py + 1) * 200) / (2 * size.height);
        for (int px = 0; px < size.width; ++px) {
            const int x = ((2 * px + 1) * 320) / (2 * size.width);
            const int a = t.angle[cellIndex(x, y)];
            const int d = t.depth[cellIndex(x, y)];
            // The mask wraps negative sums too: -1 becomes column 255.
            const int column = (a * s.repeats + v.turn + d * s.twist) & 255;
            const int line = (d * v.rowsPerDepth + v.move) & 255;
            row[px] = shade(texture[line * 256 + column], shades ? shades[d] : 255);
        }
    }
    return true;
}

inline bool drawTunnel(const ConicTables& t, const std::uint32_t* texture, const TunnelView& v, const TunnelShape& s,
                       FrameSize size, std::uint32_t* pixels, RowPitch pitch)
{
    return standInDraw(t, texture, nullptr, v, s, size, pixels, pitch, [](std::uint32_t c, int) { return c; });
}
inline bool drawTunnel(const ConicTables& t, const std::uint32_t* texture, const std::uint8_t* shadeOfDepth,
                       const TunnelView& v, const TunnelShape& s, FrameSize size, std::uint32_t* pixels, RowPitch pitch)
{
    return standInDraw(t, texture, shadeOfDepth, v, s, size, pixels, pitch, [](std::uint32_t c, int sh) {
        // Alpha is kept; the three colour bytes are scaled by sh / 255, rounded to the nearest:
        // 200 at shade 128 gives 25727 / 255 = 100.
        std::uint32_t out = c & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t b = (c >> shift) & 255;
            out |= ((b * static_cast<std::uint32_t>(sh) + 127) / 255) << shift;
        }
        return out;
    });
}

}  // namespace conicarr
