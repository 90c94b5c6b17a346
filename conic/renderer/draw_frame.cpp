// The frame one cell row at a time. At 320 x 200 the path draws each cell
// row straight into its pixel row. Otherwise each cell row that some pixel
// row shows is drawn into a row of cells and put over the pixel rows that
// show it. Where the width is a whole column factor, the path spreads it, a
// run of cells at a time, while it draws the next cell row, so that the
// texels the next row reads are fetched while the frame's stores stream
// out, not after them; a path that draws the form straight into the frame
// does so instead, two cell rows at a time. At any other width each cell is
// stretched over the pixels under it, and the row copied to the others.

#include "renderer/draw_frame.h"

#include <cstring>

#include "renderer/path_registry.h"

namespace conicarr::detail {

const PixelForm<std::uint32_t> texels32Form{"32-bit", &TunnelPath::texels32, &TunnelPath::spread32, 0,
                                            &TunnelPath::texelRows32};
const PixelForm<std::uint8_t> texels8Form{"8-bit", &TunnelPath::texels8, &TunnelPath::spread8, 0, nullptr};
const PixelForm<std::uint8_t> shaded8Form{"shaded 8-bit", &TunnelPath::shaded8, &TunnelPath::spread8, 256 * 256,
                                          nullptr};
const PixelForm<std::uint32_t> fogged32Form{"fogged 32-bit", &TunnelPath::fogged32, &TunnelPath::spread32, 256,
                                            nullptr};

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

// Whether there is a frame of the size and shape of pixels of pixelBytes
// in the pitch: a whole number of pixels, a row's bytes in 64 bits so that
// no width overflows the check.
bool hasFrame(const TunnelShape& shape, FrameSize size, RowPitch pitch, std::ptrdiff_t pixelBytes)
{
    const long long rowBytes = static_cast<long long>(size.width) * pixelBytes;
    return size.width >= 1 && size.height >= 1 && shape.repeats >= 1 && shape.repeats <= 16 &&
           pitch.bytes >= rowBytes && pitch.bytes % pixelBytes == 0;
}

// The frame's source: its texture and shades, and what of the view and the
// shape every cell reads, looked up by depth once a frame.
FrameSource sourceOf(const void* texture, const std::uint8_t* shades, int shadeCount, const TunnelView& view,
                     const TunnelShape& shape)
{
    FrameSource source;
    source.texture = texture;
    source.shades = shades;
    source.turn = static_cast<unsigned>(view.turn);
    source.move = static_cast<unsigned>(view.move);
    source.rowsPerDepth = static_cast<unsigned>(view.rowsPerDepth);
    source.repeats = static_cast<unsigned>(shape.repeats);
    source.twist = static_cast<unsigned>(shape.twist);
    source.shaped = shape.repeats != 1 || (shape.twist & 255) != 0;
    for (unsigned d = 0; d < 256; ++d) {
        source.rowStart[d] = ((d * source.rowsPerDepth + source.move) & 255u) * textureSide;
        source.columnStart[d] = source.turn + d * source.twist;
    }
    if (shadeCount == 256)
        for (unsigned d = 0; d < 256; ++d)
            source.shadePair[d] = shades[d] * 0x00010001u;
    return source;
}

// Along a side of the frame, pixels long, the first pixel that shows each
// of the cells cells, and first[cells] = pixels: pixel p shows cell
// ((2 * p + 1) * cells) / (2 * pixels), which is k or more from the least p
// with (2 * p + 1) * cells >= 2 * k * pixels on, in 64 bits.
template <int cells>
void firstPixels(int pixels, int (&first)[cells + 1])
{
    for (int k = 0; k <= cells; ++k) {
        const long long over = 2LL * k * pixels - cells;
        first[k] = over <= 0 ? 0 : static_cast<int>((over + 2LL * cells - 1) / (2LL * cells));
    }
}

// A pixel row of a frame whose width is no whole factor: each cell's pixel
// over the pixels its columns name.
template <typename Pixel>
void stretchRow(const Pixel* cells, const int (&first)[screenColumns + 1], Pixel* out)
{
    for (int k = 0; k < screenColumns; ++k)
        for (int p = first[k]; p < first[k + 1]; ++p)
            out[p] = cells[k];
}

template <typename Pixel>
void copyRows(Pixel* row, int width, std::ptrdiff_t stride, int rows)
{
    for (int r = 1; r < rows; ++r)
        std::memcpy(row + r * stride, row, static_cast<std::size_t>(width) * sizeof(Pixel));
}

}  // namespace

template <typename Pixel>
bool drawFrameWith(const TunnelPath& path, const PixelForm<Pixel>& form, const ConicTables& tables,
                   const Pixel* texture, const std::uint8_t* shades, const TunnelView& view, const TunnelShape& shape,
                   FrameSize size, Pixel* pixels, RowPitch pitch)
{
    if (!hasFrame(shape, size, pitch, sizeof(Pixel)) || !texture || !pixels || (form.shades > 0 && !shades))
        return false;
    const DrawCells<Pixel> draw = path.*form.draw;
    const std::ptrdiff_t stride = pitch.bytes / static_cast<std::ptrdiff_t>(sizeof(Pixel));
    const FrameSource source = sourceOf(texture, shades, form.shades, view, shape);
    if (size.width == screenColumns && size.height == screenRows) {
        for (int y = 0; y < screenRows; ++y)
            draw(source, cellRow(tables, y, 0, screenColumns), pixels + y * stride);
        return true;
    }
    // The pixel rows of each cell row; a cell row no pixel row shows is not drawn.
    int firstRow[screenRows + 1];
    firstPixels<screenRows>(size.height, firstRow);
    const auto nextShown = [&](int y) {
        while (y < screenRows && firstRow[y + 1] == firstRow[y])
            ++y;
        return y;
    };
    // Two rows of cells, the one being spread and the next.
    alignas(32) Pixel cells[2][screenColumns];
    int y = nextShown(0);
    if (size.width % screenColumns != 0) {
        int firstColumn[screenColumns + 1];
        firstPixels<screenColumns>(size.width, firstColumn);
        for (; y < screenRows; y = nextShown(y + 1)) {
            Pixel* out = pixels + static_cast<std::ptrdiff_t>(firstRow[y]) * stride;
            draw(source, cellRow(tables, y, 0, screenColumns), cells[0]);
            stretchRow(cells[0], firstColumn, out);
            copyRows(out, size.width, stride, firstRow[y + 1] - firstRow[y]);
        }
        return true;
    }
    // Whole column factors: each cell row spread a run at a time, while the
    // next shown row is drawn.
    const int columns = size.width / screenColumns;
    const SpreadPlan plan = planSpread(columns, static_cast<int>(sizeof(Pixel)));
    const DrawRows<Pixel> drawRows = form.rows ? path.*form.rows : nullptr;
    if (drawRows && columns <= shownRowScales) {
        ShownRow<Pixel> rows[2];
        int count = 0;
        for (; y < screenRows; y = nextShown(y + 1)) {
            rows[count++] = ShownRow<Pixel>{cellRow(tables, y, 0, screenColumns),
                                            pixels + static_cast<std::ptrdiff_t>(firstRow[y]) * stride,
                                            firstRow[y + 1] - firstRow[y]};
            if (count == 2) {
                drawRows(source, rows, count, plan, stride);
                count = 0;
            }
        }
        if (count > 0)
            drawRows(source, rows, count, plan, stride);
        return true;
    }
    const SpreadCells<Pixel> spreadRun = columns <= spreadPatternScales ? path.*form.spread : scalarPath.*form.spread;
    draw(source, cellRow(tables, y, 0, screenColumns), cells[0]);
    for (int row = 0; y < screenRows; ++row) {
        const int next = nextShown(y + 1);
        const Pixel* spreading = cells[row & 1];
        Pixel* drawing = cells[(row + 1) & 1];
        Pixel* out = pixels + static_cast<std::ptrdiff_t>(firstRow[y]) * stride;
        const int rows = firstRow[y + 1] - firstRow[y];
        for (int x = 0; x < screenColumns; x += cellRun) {
            if (next < screenRows)
                draw(source, cellRow(tables, next, x, cellRun), drawing + x);
            spreadRun(spreading + x, cellRun, plan, out + static_cast<std::ptrdiff_t>(x) * columns, stride, rows);
        }
        y = next;
    }
    return true;
}

template bool drawFrameWith(const TunnelPath&, const PixelForm<std::uint32_t>&, const ConicTables&,
                            const std::uint32_t*, const std::uint8_t*, const TunnelView&, const TunnelShape&, FrameSize,
                            std::uint32_t*, RowPitch);
template bool drawFrameWith(const TunnelPath&, const PixelForm<std::uint8_t>&, const ConicTables&, const std::uint8_t*,
                            const std::uint8_t*, const TunnelView&, const TunnelShape&, FrameSize, std::uint8_t*,
                            RowPitch);

}  // namespace conicarr::detail
