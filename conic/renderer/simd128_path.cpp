// The WebAssembly SIMD128 path: the SSE4.1 path's algorithm (sse41_path.cpp)
// on the same 128-bit vectors, its functions alone compiled for SIMD128 as
// the library's SIMD128 unit is: the texel indices eight cells a step in
// 16-bit lanes and the texels loaded one by one from them, the fog's
// arithmetic four pixels a step, and the spread a byte swizzle of 16 bytes
// a store.

#include "renderer/path_registry.h"

#if CONIC_RENDERS_SIMD128

#include <wasm_simd128.h>

namespace conicarr::detail {

namespace {

struct ViewLanes {
    v128_t turn, move, rowsPerDepth;  // 16-bit lanes
};

CONIC_TARGET_SIMD128 ViewLanes viewLanes(const FrameSource& source)
{
    return ViewLanes{wasm_i16x8_splat(static_cast<std::int16_t>(source.turn)),
                     wasm_i16x8_splat(static_cast<std::int16_t>(source.move)),
                     wasm_i16x8_splat(static_cast<std::int16_t>(source.rowsPerDepth))};
}

// The texel indices of the eight cells from angle[0] and depth[0]:
// ((depth * rowsPerDepth + move) << 8) + ((angle + turn) & 255) in 16-bit
// lanes, where the shift drops all but the low 8 bits of the row, as the
// rule's & 255 does.
CONIC_TARGET_SIMD128 v128_t texelIndices(const ViewLanes& v, const std::uint8_t* angle, const std::uint8_t* depth)
{
    const v128_t a = wasm_u16x8_load8x8(angle);
    const v128_t d = wasm_u16x8_load8x8(depth);
    const v128_t row = wasm_i16x8_shl(wasm_i16x8_add(wasm_i16x8_mul(d, v.rowsPerDepth), v.move), 8);
    const v128_t column = wasm_v128_and(wasm_i16x8_add(a, v.turn), wasm_i16x8_splat(255));
    return wasm_v128_or(row, column);
}

// The texel indices of a run, indexBlock cells at a time, and each cell's
// texel, or what look(cell, index) makes of it, as the SSE4.1 path does.
constexpr int indexBlock = 16;
template <typename Pixel, typename Look>
CONIC_TARGET_SIMD128 void lookUpCells(const FrameSource& source, const CellRun& cells, Pixel* pixels, Look look)
{
    const ViewLanes v = viewLanes(source);
    alignas(16) std::uint16_t index[indexBlock];
    for (int start = 0; start < cells.count; start += indexBlock) {
        for (int x = 0; x < indexBlock; x += 8)
            wasm_v128_store(index + x, texelIndices(v, cells.angle + start + x, cells.depth + start + x));
        for (int x = 0; x < indexBlock; ++x)
            pixels[start + x] = look(start + x, index[x]);
    }
}

CONIC_TARGET_SIMD128 void texels32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    const auto* texture = static_cast<const std::uint32_t*>(source.texture);
    lookUpCells(source, cells, pixels, [texture](int, unsigned index) { return texture[index]; });
}

CONIC_TARGET_SIMD128 void texels8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    const auto* texture = static_cast<const std::uint8_t*>(source.texture);
    lookUpCells(source, cells, pixels, [texture](int, unsigned index) { return texture[index]; });
}

CONIC_TARGET_SIMD128 void shaded8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    const auto* texture = static_cast<const std::uint8_t*>(source.texture);
    const std::uint8_t* shades = source.shades;
    const std::uint8_t* depth = cells.depth;
    lookUpCells(source, cells, pixels, [=](int x, unsigned index) { return shades[depth[x] * 256u + texture[index]]; });
}

// (c * s + 127) / 255 of 16-bit lanes c and s: with no high half of a
// 16-bit product in SIMD128, as NEON's (x + (x >> 8) + 1) >> 8,
// x = c * s + 127, exact for every c and s to 255 and never past 16 bits
// (tests/tunnel_renderer_test.cpp tries every pair through the path).
CONIC_TARGET_SIMD128 v128_t scaleBytes(v128_t c, v128_t s)
{
    const v128_t x = wasm_i16x8_add(wasm_i16x8_mul(c, s), wasm_i16x8_splat(127));
    return wasm_u16x8_shr(wasm_i16x8_add(wasm_i16x8_add(x, wasm_u16x8_shr(x, 8)), wasm_i16x8_splat(1)), 8);
}

// Four texels fogged: bytes 0 and 2 in one pair of 16-bit lanes, 1 and 3
// in another, scaled by the shade, and byte 3 by 255, which keeps it.
CONIC_TARGET_SIMD128 v128_t fogFour(v128_t texels, v128_t shadePairs)
{
    const v128_t bytes02 = wasm_i32x4_splat(0x00FF00FF);
    const v128_t even = wasm_v128_and(texels, bytes02);
    const v128_t odd = wasm_v128_and(wasm_u32x4_shr(texels, 8), bytes02);
    const v128_t oddShades = wasm_v128_or(wasm_v128_and(shadePairs, wasm_i32x4_splat(0x0000FFFF)),
                                          wasm_i32x4_splat(0x00FF0000));
    return wasm_v128_or(scaleBytes(even, shadePairs), wasm_i32x4_shl(scaleBytes(odd, oddShades), 8));
}

CONIC_TARGET_SIMD128 void fogged32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    texels32(source, cells, pixels);
    const std::uint32_t* pair = source.shadePair;
    const std::uint8_t* depth = cells.depth;
    for (int x = 0; x < cells.count; x += 4) {
        const v128_t shades = wasm_u32x4_make(pair[depth[x]], pair[depth[x + 1]], pair[depth[x + 2]],
                                              pair[depth[x + 3]]);
        wasm_v128_store(pixels + x, fogFour(wasm_v128_load(pixels + x), shades));
    }
}

// Each 16 bytes of pixels made once from the period's 16 bytes of cells and
// stored to every row; at the scales a frame is mostly drawn at, the scale
// known to the compiler, as in the SSE4.1 path.
template <int knownScale>
CONIC_TARGET_SIMD128 void spreadBytesAt(const std::uint8_t* cells, int count, const SpreadPlan& plan,
                                        std::uint8_t* pixels, std::ptrdiff_t strideBytes)
{
    v128_t pick[knownScale];
    for (int j = 0; j < knownScale; ++j)
        pick[j] = wasm_v128_load(plan.pick[j]);
    for (int x = 0; x < count; x += 16) {
        const v128_t period = wasm_v128_load(cells + x);
        v128_t spread[knownScale];
        for (int j = 0; j < knownScale; ++j)
            spread[j] = wasm_i8x16_swizzle(period, pick[j]);
        std::uint8_t* out = pixels + x * knownScale;
        for (int row = 0; row < knownScale; ++row, out += strideBytes)
            for (int j = 0; j < knownScale; ++j)
                wasm_v128_store(out + 16 * j, spread[j]);
    }
}

CONIC_TARGET_SIMD128 void spreadBytes(const std::uint8_t* cells, int count, const SpreadPlan& plan,
                                      std::uint8_t* pixels, std::ptrdiff_t strideBytes, int rows)
{
    if (rows == plan.scale && plan.scale == 2)
        return spreadBytesAt<2>(cells, count, plan, pixels, strideBytes);
    if (rows == plan.scale && plan.scale == 3)
        return spreadBytesAt<3>(cells, count, plan, pixels, strideBytes);
    if (rows == plan.scale && plan.scale == 4)
        return spreadBytesAt<4>(cells, count, plan, pixels, strideBytes);
    std::uint8_t* out = pixels;
    for (int x = 0; x < count; x += 16) {
        const v128_t period = wasm_v128_load(cells + x);
        for (int j = 0; j < plan.scale; ++j, out += 16) {
            const v128_t picked = wasm_i8x16_swizzle(period, wasm_v128_load(plan.pick[j]));
            for (int row = 0; row < rows; ++row)
                wasm_v128_store(out + row * strideBytes, picked);
        }
    }
}

CONIC_TARGET_SIMD128 void spread32(const std::uint32_t* cells, int count, const SpreadPlan& plan, std::uint32_t* pixels,
                                   std::ptrdiff_t stride, int rows)
{
    spreadBytes(reinterpret_cast<const std::uint8_t*>(cells), count * 4, plan, reinterpret_cast<std::uint8_t*>(pixels),
                stride * 4, rows);
}

CONIC_TARGET_SIMD128 void spread8(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                                  std::ptrdiff_t stride, int rows)
{
    spreadBytes(cells, count, plan, pixels, stride, rows);
}

// A module built with the unit loads only where the engine runs SIMD128.
bool supportedSimd128()
{
    return true;
}

}  // namespace

const TunnelPath simd128Path{"simd128", supportedSimd128, texels32, texels8, shaded8, fogged32, spread32, spread8};

}  // namespace conicarr::detail

#endif
