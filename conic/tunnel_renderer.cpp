// drawTunnel: the frame, cell by cell, each cell copied to its scale x scale
// block of pixels.
#include <conicarr/tunnel_renderer.h>

namespace conicarr {
namespace {

// Unsigned arithmetic, so that a negative turn or move wraps like any other
// and no overflow is undefined.
template <typename Texel>
void drawFrame(const ConicTables& tables, const Texel* texture, const TunnelView& view, int scale, Texel* pixels,
               std::ptrdiff_t stride)
{
    if (scale < 1)
        return;
    const unsigned turn = static_cast<unsigned>(view.turn);
    const unsigned move = static_cast<unsigned>(view.move);
    const unsigned rowsPerDepth = static_cast<unsigned>(view.rowsPerDepth);
    for (int y = 0; y < screenRows; ++y) {
        const std::size_t cellRow = cellIndex(0, y);
        for (int dy = 0; dy < scale; ++dy) {
            Texel* out = pixels + (static_cast<std::ptrdiff_t>(y) * scale + dy) * stride;
            for (int x = 0; x < screenColumns; ++x) {
                const unsigned row = (tables.depth[cellRow + x] * rowsPerDepth + move) & 255u;
                const unsigned column = (tables.angle[cellRow + x] + turn) & 255u;
                const Texel texel = texture[row * textureSide + column];
                for (int dx = 0; dx < scale; ++dx)
                    *out++ = texel;
            }
        }
    }
}

}  // namespace

void drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const TunnelView& view, int scale,
                std::uint32_t* pixels, std::ptrdiff_t stride)
{
    drawFrame(tables, texture, view, scale, pixels, stride);
}

void drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const TunnelView& view, int scale,
                std::uint8_t* pixels, std::ptrdiff_t stride)
{
    drawFrame(tables, texture, view, scale, pixels, stride);
}

}  // namespace conicarr
