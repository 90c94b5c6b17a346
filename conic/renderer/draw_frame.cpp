// The frame one cell row at a time. At scale 1 the path draws each cell row
// straight into its pixel row. Above it, the path draws a cell row into a
// row of cells and spreads that over the scale pixel rows it covers, a run
// of cells at a time, while it draws the next cell row, so that the texels
// the next row reads are fetched while the frame's stores stream out, not
// after them.

#include "renderer/draw_frame.h"

#include "renderer/scalar_cells.h"

namespace conicarr::detail {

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

template <typename Pixel>
using DrawCells = void (*)(const FrameSource&, const CellRun&, Pixel*);
template <typename Pixel>
using SpreadCells = void (*)(const Pixel*, int, const SpreadPlan&, Pixel*, std::ptrdiff_t, int);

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

template <typename Pixel>
void drawFrame(DrawCells<Pixel> draw, SpreadCells<Pixel> spread, SpreadCells<Pixel> scalarSpread,
               const ConicTables& tables, FrameSource& source, const TunnelView& view, int scale, Pixel* pixels,
               RowPitch pitch)
{
    const std::ptrdiff_t stride = pitch.bytes / static_cast<std::ptrdiff_t>(sizeof(Pixel));
    source.turn = static_cast<unsigned>(view.turn);
    source.move = static_cast<unsigned>(view.move);
    source.rowsPerDepth = static_cast<unsigned>(view.rowsPerDepth);
    for (unsigned d = 0; d < 256; ++d)
        source.rowStart[d] = ((d * source.rowsPerDepth + source.move) & 255u) * textureSide;
    if (scale == 1) {
        for (int y = 0; y < screenRows; ++y)
            draw(source, cellRow(tables, y, 0, screenColumns), pixels + y * stride);
        return;
    }
    // Two rows of cells, the one being spread and the next.
    alignas(32) Pixel cells[2][screenColumns];
    const SpreadPlan plan = planSpread(scale, static_cast<int>(sizeof(Pixel)));
    const SpreadCells<Pixel> spreadRun = scale <= spreadPatternScales ? spread : scalarSpread;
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
}

}  // namespace

bool drawFrameWith(const TunnelPath& path, const ConicTables& tables, const std::uint32_t* texture,
                   const TunnelView& view, FrameScale scale, std::uint32_t* pixels, RowPitch pitch)
{
    if (!hasFrame(scale, pitch, sizeof *pixels))
        return false;
    FrameSource source;
    source.texture = texture;
    source.shades = nullptr;
    drawFrame(path.texels32, path.spread32, scalarSpread32, tables, source, view, scale.factor, pixels, pitch);
    return true;
}

bool drawFrameWith(const TunnelPath& path, const ConicTables& tables, const std::uint8_t* texture,
                   const TunnelView& view, FrameScale scale, std::uint8_t* pixels, RowPitch pitch)
{
    if (!hasFrame(scale, pitch, sizeof *pixels))
        return false;
    FrameSource source;
    source.texture = texture;
    source.shades = nullptr;
    drawFrame(path.texels8, path.spread8, scalarSpread8, tables, source, view, scale.factor, pixels, pitch);
    return true;
}

bool drawFrameWith(const TunnelPath& path, const ConicTables& tables, const std::uint8_t* texture,
                   const std::uint8_t* shades, const TunnelView& view, FrameScale scale, std::uint8_t* pixels,
                   RowPitch pitch)
{
    if (!hasFrame(scale, pitch, sizeof *pixels))
        return false;
    FrameSource source;
    source.texture = texture;
    source.shades = shades;
    drawFrame(path.shaded8, path.spread8, scalarSpread8, tables, source, view, scale.factor, pixels, pitch);
    return true;
}

bool drawFrameWith(const TunnelPath& path, const ConicTables& tables, const std::uint32_t* texture,
                   const std::uint8_t* shadeOfDepth, const TunnelView& view, FrameScale scale, std::uint32_t* pixels,
                   RowPitch pitch)
{
    if (!hasFrame(scale, pitch, sizeof *pixels))
        return false;
    FrameSource source;
    source.texture = texture;
    source.shades = shadeOfDepth;
    for (unsigned d = 0; d < 256; ++d)
        source.shadePair[d] = shadeOfDepth[d] * 0x00010001u;
    drawFrame(path.fogged32, path.spread32, scalarSpread32, tables, source, view, scale.factor, pixels, pitch);
    return true;
}

}  // namespace conicarr::detail
