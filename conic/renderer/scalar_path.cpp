// The scalar path: each pixel form's rule as tunnel_renderer.h states it,
// a cell at a time, the texture row of each depth looked up in the frame's
// rowStart. Unsigned arithmetic, so that any turn or move wraps and no
// overflow is undefined.

#include <cstring>

#include "renderer/path_registry.h"
#include "renderer/scalar_cells.h"

namespace conicarr::detail {

namespace {

std::uint32_t texelIndex(const FrameSource& source, unsigned angle, unsigned depth)
{
    return source.rowStart[depth] + ((angle * source.repeats + source.columnStart[depth]) & 255u);
}

}  // namespace

void scalarTexels32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    const auto* texture = static_cast<const std::uint32_t*>(source.texture);
    for (int x = 0; x < cells.count; ++x)
        pixels[x] = texture[texelIndex(source, cells.angle[x], cells.depth[x])];
}

void scalarTexels8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    const auto* texture = static_cast<const std::uint8_t*>(source.texture);
    for (int x = 0; x < cells.count; ++x)
        pixels[x] = texture[texelIndex(source, cells.angle[x], cells.depth[x])];
}

void scalarShaded8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    const auto* texture = static_cast<const std::uint8_t*>(source.texture);
    for (int x = 0; x < cells.count; ++x) {
        const unsigned depth = cells.depth[x];
        pixels[x] = source.shades[depth * 256u + texture[texelIndex(source, cells.angle[x], depth)]];
    }
}

void scalarFogged32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    const auto* texture = static_cast<const std::uint32_t*>(source.texture);
    for (int x = 0; x < cells.count; ++x) {
        const unsigned depth = cells.depth[x];
        const std::uint32_t texel = texture[texelIndex(source, cells.angle[x], depth)];
        const unsigned shade = source.shades[depth];
        std::uint32_t pixel = texel & 0xFF000000u;
        for (unsigned shift = 0; shift < 24; shift += 8)
            pixel |= (((texel >> shift) & 255u) * shade + 127u) / 255u << shift;
        pixels[x] = pixel;
    }
}

namespace {

// The first row spread, the others copies of it.
template <typename Pixel>
void copyRows(Pixel* pixels, std::size_t width, std::ptrdiff_t stride, int rows)
{
    for (int dy = 1; dy < rows; ++dy)
        std::memcpy(pixels + dy * stride, pixels, width * sizeof(Pixel));
}

}  // namespace

void scalarSpread32(const std::uint32_t* cells, int count, const SpreadPlan& plan, std::uint32_t* pixels,
                    std::ptrdiff_t stride, int rows)
{
    std::uint32_t* out = pixels;
    for (int x = 0; x < count; ++x)
        for (int dx = 0; dx < plan.scale; ++dx)
            *out++ = cells[x];
    copyRows(pixels, static_cast<std::size_t>(count) * static_cast<std::size_t>(plan.scale), stride, rows);
}

// Bytes a word at a time: a loop of byte stores of one value is a memset
// call for the compiler, one a cell. Each cell's word runs into the next
// cell, which overwrites it, up to the last 8 bytes of the run, which are
// stored a byte at a time.
void scalarSpread8(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                   std::ptrdiff_t stride, int rows)
{
    const int scale = plan.scale;
    const int width = count * scale;
    int x = 0;
    for (; x * scale + 8 <= width; ++x) {
        const std::uint64_t word = cells[x] * 0x0101010101010101u;
        std::uint8_t* out = pixels + x * scale;
        for (int dx = 0; dx + 8 < scale; dx += 8)
            std::memcpy(out + dx, &word, 8);
        std::memcpy(out + (scale > 8 ? scale - 8 : 0), &word, 8);
    }
    for (int i = x * scale, left = scale; i < width; ++i) {
        pixels[i] = cells[x];
        if (--left == 0) {
            left = scale;
            ++x;
        }
    }
    copyRows(pixels, static_cast<std::size_t>(width), stride, rows);
}

const TunnelPath scalarPath{"scalar",       supportedEverywhere, scalarTexels32, scalarTexels8, scalarShaded8,
                            scalarFogged32, scalarSpread32,      scalarSpread8,  nullptr};

}  // namespace conicarr::detail
