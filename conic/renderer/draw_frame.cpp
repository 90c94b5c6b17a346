// The frame one cell row at a time. At scale 1 the path draws each cell row
// straight into its pixel row. Above it, the path draws a cell row into a
// row of cells and spreads that over the scale pixel rows it covers, a run
// of cells at a time, while it draws the next cell row, so that the texels
// the next row reads are fetched while the frame's stores stream out, not
// after them.

#include "renderer/draw_frame.h"

#include "renderer/path_registry.h"

namespace conicarr::detail {

const PixelForm<std::uint32_t> texels32Form{"32-bit", &TunnelPath::texels32, &TunnelPath::spread32, 0};
const PixelForm<std::uint8_t> texels8Form{"8-bit", &TunnelPath::texels8, &TunnelPath::spread8, 0};
const PixelForm<std::uint8_t> shaded8Form{"shaded 8-bit", &TunnelPath::shaded8, &TunnelPath::spread8, 256 * 256};
const PixelForm<std::uint32_t> fogged32Form{"fogged 32-bit", &TunnelPath::fogged32, &TunnelPath::spread32, 256};

namespace {

SpreadPlan planSpread(int scale, int pixelBytes)
{
    SpreadPlan plan{};
    plan.scale = scale;
    if (scale > spreadPatternScales)
        return plan;
    const int perChunk = 16 / pixelBytes;
    for (int j = 0; j < scale; ++j) {
        for (int b = 0; b < 16; ++b)
            plan.pick[j][b] = static_cast<std::uint8_t>((j * perChunk + b / pixelBytes) / scale * pixelBytes +
                                                        b % pixelBytes);
        for (int k = 0; k < 8; ++k)
            plan.lane[j][k] = static_cast<std::uint32_t>((j * 8 + k) / scale);
    }
    return plan;
}

CellRun cellRow(const ConicTables& tables, int y, int x, int count)
{
    return CellRun{tables.angle + cellIndex(x, y), tables.depth + cellIndex(x, y), count};
}

// Whether a frame of pixels of pixelBytes has a row of the scale in the
// pitch, a whole number of pixels long; the row's bytes in 64 bits, so that
// no scale overflows the check.
bool hasFrame(FrameScale scale, RowPitch pitch, std::ptrdiff_t pixelBytes)
{
    const long long rowBytes = static_cast<long long>(screenColumns) * scale.factor * pixelBytes;
    return scale.factor >= 1 && pitch.bytes >= rowBytes && pitch.bytes % pixelBytes == 0;
}

// The frame's source: its texture and shades, and what of the view every
// cell reads, looked up by depth once a frame.
FrameSource sourceOf(const void* texture, const std::uint8_t* shades, int shadeCount, const TunnelView& view)
{
    FrameSource source;
    source.texture = texture;
    source.shades = shades;
    source.turn = static_cast<unsigned>(view.turn);
    source.move = static_cast<unsigned>(view.move);
    source.rowsPerDepth = static_cast<unsigned>(view.rowsPerDepth);
    for (unsigned d = 0; d < 256; ++d)
        source.rowStart[d] = ((d * source.rowsPerDepth + source.move) & 255u) * textureSide;
    if (shadeCount == 256)
        for (unsigned d = 0; d < 256; ++d)
            source.shadePair[d] = shades[d] * 0x00010001u;
    return source;
}

}  // namespace

template <typename Pixel>
bool drawFrameWith(const TunnelPath& path, const PixelForm<Pixel>& form, const ConicTables& tables,
                   const Pixel* texture, const std::uint8_t* shades, const TunnelView& view, FrameScale frameScale,
                   Pixel* pixels, RowPitch pitch)
{
    if (!hasFrame(frameScale, pitch, sizeof(Pixel)) || !texture || !pixels || (form.shades > 0 && !shades))
        return false;
    const DrawCells<Pixel> draw = path.*form.draw;
    const int scale = frameScale.factor;
    const std::ptrdiff_t stride = pitch.bytes / static_cast<std::ptrdiff_t>(sizeof(Pixel));
    const FrameSource source = sourceOf(texture, shades, form.shades, view);
    if (scale == 1) {
        for (int y = 0; y < screenRows; ++y)
            draw(source, cellRow(tables, y, 0, screenColumns), pixels + y * stride);
        return true;
    }
    // Two rows of cells, the one being spread and the next.
    alignas(32) Pixel cells[2][screenColumns];
    const SpreadPlan plan = planSpread(scale, static_cast<int>(sizeof(Pixel)));
    const SpreadCells<Pixel> spreadRun = scale <= spreadPatternScales ? path.*form.spread : scalarPath.*form.spread;
    draw(source, cellRow(tables, 0, 0, screenColumns), cells[0]);
    for (int y = 0; y < screenRows; ++y) {
        const Pixel* spreading = cells[y & 1];
        Pixel* next = cells[(y + 1) & 1];
        Pixel* out = pixels + static_cast<std::ptrdiff_t>(y) * scale * stride;
        for (int x = 0; x < screenColumns; x += cellRun) {
            if (y + 1 < screenRows)
                draw(source, cellRow(tables, y + 1, x, cellRun), next + x);
            spreadRun(spreading + x, cellRun, plan, out + static_cast<std::ptrdiff_t>(x) * scale, stride, scale);
        }
    }
    return true;
}

template bool drawFrameWith(const TunnelPath&, const PixelForm<std::uint32_t>&, const ConicTables&,
                            const std::uint32_t*, const std::uint8_t*, const TunnelView&, FrameScale, std::uint32_t*,
                            RowPitch);
template bool drawFrameWith(const TunnelPath&, const PixelForm<std::uint8_t>&, const ConicTables&, const std::uint8_t*,
                            const std::uint8_t*, const TunnelView&, FrameScale, std::uint8_t*, RowPitch);

}  // namespace conicarr::detail
