// drawTunnel: the frame one cell row at a time. The row a depth reads is
// looked up, not computed, and a cell row is drawn once and copied to the
// other scale - 1 pixel rows it covers: conic_bench's BM_drawTunnel took
// 652 us at scale 4 drawing every pixel, 396 us with the copies and 360 us
// with the lookup too (115 us to 100 us at scale 1).
#include <conicarr/tunnel_renderer.h>

#include <cstring>

namespace conicarr {
namespace {

// Unsigned arithmetic, so that a negative turn or move wraps like any other
// and no overflow is undefined. lit(depth, texel) is the pixel a texel makes.
template <typename Texel, typename Pixel, typename Lit>
bool drawFrame(const ConicTables& tables, const Texel* texture, const TunnelView& view, FrameScale frameScale,
               Pixel* pixels, RowPitch pitch, Lit lit)
{
    // The row's bytes in 64 bits, so that no scale overflows the check.
    const int scale = frameScale.factor;
    const long long rowBytes = static_cast<long long>(screenColumns) * scale * static_cast<long long>(sizeof(Pixel));
    if (scale < 1 || pitch.bytes < rowBytes || pitch.bytes % static_cast<std::ptrdiff_t>(sizeof(Pixel)) != 0)
        return false;
    const std::ptrdiff_t stride = pitch.bytes / static_cast<std::ptrdiff_t>(sizeof(Pixel));
    const unsigned turn = static_cast<unsigned>(view.turn);
    const unsigned move = static_cast<unsigned>(view.move);
    const unsigned rowsPerDepth = static_cast<unsigned>(view.rowsPerDepth);
    unsigned rowStart[256];  // by depth: where its texture row starts
    for (unsigned d = 0; d < 256; ++d)
        rowStart[d] = ((d * rowsPerDepth + move) & 255u) * textureSide;
    const std::size_t width = static_cast<std::size_t>(screenColumns) * static_cast<std::size_t>(scale);
    for (int y = 0; y < screenRows; ++y) {
        const std::uint8_t* angle = tables.angle + cellIndex(0, y);
        const std::uint8_t* depth = tables.depth + cellIndex(0, y);
        Pixel* first = pixels + static_cast<std::ptrdiff_t>(y) * scale * stride;
        if (scale == 1) {
            for (int x = 0; x < screenColumns; ++x)
                first[x] = lit(depth[x], texture[rowStart[depth[x]] + ((angle[x] + turn) & 255u)]);
        } else {
            Pixel* out = first;
            for (int x = 0; x < screenColumns; ++x) {
                const Pixel pixel = lit(depth[x], texture[rowStart[depth[x]] + ((angle[x] + turn) & 255u)]);
                for (int dx = 0; dx < scale; ++dx)
                    *out++ = pixel;
            }
        }
        for (int dy = 1; dy < scale; ++dy)
            std::memcpy(first + dy * stride, first, width * sizeof(Pixel));
    }
    return true;
}

}  // namespace

bool drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const TunnelView& view, FrameScale scale,
                std::uint32_t* pixels, RowPitch pitch)
{
    return drawFrame(tables, texture, view, scale, pixels, pitch, [](unsigned, std::uint32_t texel) { return texel; });
}

bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const TunnelView& view, FrameScale scale,
                std::uint8_t* pixels, RowPitch pitch)
{
    return drawFrame(tables, texture, view, scale, pixels, pitch, [](unsigned, std::uint8_t texel) { return texel; });
}

bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const std::uint8_t* shades,
                const TunnelView& view, FrameScale scale, std::uint8_t* pixels, RowPitch pitch)
{
    return drawFrame(tables, texture, view, scale, pixels, pitch,
                     [shades](unsigned depth, std::uint8_t texel) { return shades[depth * 256u + texel]; });
}

}  // namespace conicarr
