// The NEON path, for aarch64, where NEON is always there: the SSE4.1 path's
// algorithm (sse41_path.cpp), whose 128-bit vectors are NEON's, so that its
// gain on x86 is the estimate of this one's: the texel indices eight cells
// a step in 16-bit lanes and the texels loaded one by one from them, the
// fog's arithmetic four pixels a step, and the spread a table lookup of 16
// bytes a store.

#include "renderer/path_registry.h"

#if CONIC_RENDERS_NEON

#include <arm_neon.h>

namespace conicarr::detail {

namespace {

struct ViewLanes {
    uint16x8_t turn, move, rowsPerDepth;
};

ViewLanes viewLanes(const FrameSource& source)
{
    return ViewLanes{vdupq_n_u16(static_cast<std::uint16_t>(source.turn)),
                     vdupq_n_u16(static_cast<std::uint16_t>(source.move)),
                     vdupq_n_u16(static_cast<std::uint16_t>(source.rowsPerDepth))};
}

// The texel indices of the eight cells from angle[0] and depth[0]:
// ((depth * rowsPerDepth + move) << 8) + ((angle + turn) & 255) in 16-bit
// lanes, where the shift drops all but the low 8 bits of the row, as the
// rule's & 255 does.
inline uint16x8_t texelIndices(const ViewLanes& v, const std::uint8_t* angle, const std::uint8_t* depth)
{
    const uint16x8_t a = vmovl_u8(vld1_u8(angle));
    const uint16x8_t d = vmovl_u8(vld1_u8(depth));
    const uint16x8_t row = vshlq_n_u16(vmlaq_u16(v.move, d, v.rowsPerDepth), 8);
    const uint16x8_t column = vandq_u16(vaddq_u16(a, v.turn), vdupq_n_u16(255));
    return vorrq_u16(row, column);
}

// The texel indices of a run, indexBlock cells at a time, and each cell's
// texel, or what look(cell, index) makes of it. Blocks of 16 took
// 0.91-0.95x the time of blocks of 64 at 320 x 200 on x86 (medians of 15
// interleaved rounds, pinned, two runs).
constexpr int indexBlock = 16;
template <typename Pixel, typename Look>
void lookUpCells(const FrameSource& source, const CellRun& cells, Pixel* pixels, Look look)
{
    const ViewLanes v = viewLanes(source);
    std::uint16_t index[indexBlock];
    for (int start = 0; start < cells.count; start += indexBlock) {
        for (int x = 0; x < indexBlock; x += 8)
            vst1q_u16(index + x, texelIndices(v, cells.angle + start + x, cells.depth + start + x));
        for (int x = 0; x < indexBlock; ++x)
            pixels[start + x] = look(start + x, index[x]);
    }
}

void texels32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    const auto* texture = static_cast<const std::uint32_t*>(source.texture);
    lookUpCells(source, cells, pixels, [texture](int, unsigned index) { return texture[index]; });
}

void texels8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    const auto* texture = static_cast<const std::uint8_t*>(source.texture);
    lookUpCells(source, cells, pixels, [texture](int, unsigned index) { return texture[index]; });
}

void shaded8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    const auto* texture = static_cast<const std::uint8_t*>(source.texture);
    const std::uint8_t* shades = source.shades;
    const std::uint8_t* depth = cells.depth;
    lookUpCells(source, cells, pixels, [=](int x, unsigned index) { return shades[depth[x] * 256u + texture[index]]; });
}

// (c * s + 127) / 255 of 16-bit lanes c and s: exact for every c and s to
// 255 as (x + (x >> 8) + 1) >> 8, x = c * s + 127, which never passes 16
// bits (tests/tunnel_renderer_test.cpp tries every pair through the path).
inline uint16x8_t scaleBytes(uint16x8_t c, uint16x8_t s)
{
    const uint16x8_t x = vmlaq_u16(vdupq_n_u16(127), c, s);
    return vshrq_n_u16(vaddq_u16(vsraq_n_u16(x, x, 8), vdupq_n_u16(1)), 8);
}

// Four texels fogged: bytes 0 and 2 in one pair of 16-bit lanes, 1 and 3
// in another, scaled by the shade, and byte 3 by 255, which keeps it.
inline uint32x4_t fogFour(uint32x4_t texels, uint32x4_t shadePairs)
{
    const uint32x4_t bytes02 = vdupq_n_u32(0x00FF00FFu);
    const uint16x8_t even = vreinterpretq_u16_u32(vandq_u32(texels, bytes02));
    const uint16x8_t odd = vreinterpretq_u16_u32(vandq_u32(vshrq_n_u32(texels, 8), bytes02));
    const uint16x8_t evenShades = vreinterpretq_u16_u32(shadePairs);
    const uint16x8_t oddShades = vreinterpretq_u16_u32(
        vorrq_u32(vandq_u32(shadePairs, vdupq_n_u32(0x0000FFFFu)), vdupq_n_u32(0x00FF0000u)));
    return vorrq_u32(vreinterpretq_u32_u16(scaleBytes(even, evenShades)),
                     vshlq_n_u32(vreinterpretq_u32_u16(scaleBytes(odd, oddShades)), 8));
}

void fogged32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    texels32(source, cells, pixels);
    const std::uint32_t* pair = source.shadePair;
    const std::uint8_t* depth = cells.depth;
    for (int x = 0; x < cells.count; x += 4) {
        const std::uint32_t four[4] = {pair[depth[x]], pair[depth[x + 1]], pair[depth[x + 2]], pair[depth[x + 3]]};
        vst1q_u32(pixels + x, fogFour(vld1q_u32(pixels + x), vld1q_u32(four)));
    }
}

// Each 16 bytes of pixels made once from the period's 16 bytes of cells and
// stored to every row; at the scales a frame is mostly drawn at, the scale
// known to the compiler, as in the SSE4.1 path.
template <int knownScale>
void spreadBytesAt(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                   std::ptrdiff_t strideBytes)
{
    uint8x16_t pick[knownScale];
    for (int j = 0; j < knownScale; ++j)
        pick[j] = vld1q_u8(plan.pick[j]);
    for (int x = 0; x < count; x += 16) {
        const uint8x16_t period = vld1q_u8(cells + x);
        uint8x16_t spread[knownScale];
        for (int j = 0; j < knownScale; ++j)
            spread[j] = vqtbl1q_u8(period, pick[j]);
        std::uint8_t* out = pixels + x * knownScale;
        for (int row = 0; row < knownScale; ++row, out += strideBytes)
            for (int j = 0; j < knownScale; ++j)
                vst1q_u8(out + 16 * j, spread[j]);
    }
}

void spreadBytes(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                 std::ptrdiff_t strideBytes, int rows)
{
    if (rows == plan.scale && plan.scale == 2)
        return spreadBytesAt<2>(cells, count, plan, pixels, strideBytes);
    if (rows == plan.scale && plan.scale == 3)
        return spreadBytesAt<3>(cells, count, plan, pixels, strideBytes);
    if (rows == plan.scale && plan.scale == 4)
        return spreadBytesAt<4>(cells, count, plan, pixels, strideBytes);
    std::uint8_t* out = pixels;
    for (int x = 0; x < count; x += 16) {
        const uint8x16_t period = vld1q_u8(cells + x);
        for (int j = 0; j < plan.scale; ++j, out += 16) {
            const uint8x16_t picked = vqtbl1q_u8(period, vld1q_u8(plan.pick[j]));
            for (int row = 0; row < rows; ++row)
                vst1q_u8(out + row * strideBytes, picked);
        }
    }
}

void spread32(const std::uint32_t* cells, int count, const SpreadPlan& plan, std::uint32_t* pixels,
              std::ptrdiff_t stride, int rows)
{
    spreadBytes(reinterpret_cast<const std::uint8_t*>(cells), count * 4, plan, reinterpret_cast<std::uint8_t*>(pixels),
                stride * 4, rows);
}

void spread8(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels, std::ptrdiff_t stride,
             int rows)
{
    spreadBytes(cells, count, plan, pixels, stride, rows);
}

bool supportedNeon()
{
    return true;
}

}  // namespace

const TunnelPath neonPath{"neon", supportedNeon, texels32, texels8, shaded8, fogged32, spread32, spread8};

}  // namespace conicarr::detail

#endif
