// The SSE4.1 path, for x86 processors with SSE4.1: with no gathers, the
// texel indices are made eight cells a step in 16-bit lanes and the texels
// loaded one by one from them; the fog's arithmetic runs four pixels a
// step, and the spread is a 16-byte shuffle a store. Its 128-bit vectors
// are those NEON and WebAssembly SIMD hold, which makes it also the measure
// of what those paths earn. The AVX2 path takes its fetch and its 8-bit
// spread.

#include "renderer/path_registry.h"

#if CONIC_RENDERS_SSE41

#include <immintrin.h>

#include "cpu_features.h"
#include "renderer/sse41_cells.h"

namespace conicarr::detail {

namespace {

struct ViewLanes {
    __m128i turn, move, rowsPerDepth;  // 16-bit lanes
};

CONIC_TARGET_SSE41 ViewLanes viewLanes(const FrameSource& source)
{
    return ViewLanes{_mm_set1_epi16(static_cast<short>(source.turn)), _mm_set1_epi16(static_cast<short>(source.move)),
                     _mm_set1_epi16(static_cast<short>(source.rowsPerDepth))};
}

// The texel indices of the eight cells from angle[0] and depth[0]:
// ((depth * rowsPerDepth + move) << 8) + ((angle + turn) & 255) in 16-bit
// lanes, where the shift drops all but the low 8 bits of the row, as the
// rule's & 255 does.
CONIC_TARGET_SSE41 __m128i texelIndices(const ViewLanes& v, const std::uint8_t* angle, const std::uint8_t* depth)
{
    const __m128i a = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(angle)));
    const __m128i d = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(depth)));
    const __m128i row = _mm_slli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, v.rowsPerDepth), v.move), 8);
    const __m128i column = _mm_and_si128(_mm_add_epi16(a, v.turn), _mm_set1_epi16(255));
    return _mm_or_si128(row, column);
}

// The texel indices of a run, indexBlock cells at a time, and each cell's
// texel, or what look(cell, index) makes of it. Blocks of 16 took
// 0.91-0.95x the time of blocks of 64 at 320 x 200 on x86 (medians of 15
// interleaved rounds, pinned, two runs).
constexpr int indexBlock = 16;
template <typename Pixel, typename Look>
CONIC_TARGET_SSE41 void lookUpCells(const FrameSource& source, const CellRun& cells, Pixel* pixels, Look look)
{
    const ViewLanes v = viewLanes(source);
    alignas(16) std::uint16_t index[indexBlock];
    for (int start = 0; start < cells.count; start += indexBlock) {
        for (int x = 0; x < indexBlock; x += 8)
            _mm_store_si128(reinterpret_cast<__m128i*>(index + x),
                            texelIndices(v, cells.angle + start + x, cells.depth + start + x));
        for (int x = 0; x < indexBlock; ++x)
            pixels[start + x] = look(start + x, index[x]);
    }
}

// (c * s + 127) / 255 of 16-bit lanes c and s: exact for every c and s to
// 255 as (x * 0x8081) >> 23, x = c * s + 127 (tests/tunnel_renderer_test.cpp
// tries every pair through the path).
CONIC_TARGET_SSE41 __m128i scaleBytes(__m128i c, __m128i s)
{
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(c, s), _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Four texels fogged: bytes 0 and 2 in one pair of 16-bit lanes, 1 and 3
// in another, scaled by the shade, and byte 3 by 255, which keeps it.
CONIC_TARGET_SSE41 __m128i fogFour(__m128i texels, __m128i shadePairs)
{
    const __m128i bytes02 = _mm_set1_epi32(0x00FF00FF);
    const __m128i even = _mm_and_si128(texels, bytes02);
    const __m128i odd = _mm_and_si128(_mm_srli_epi32(texels, 8), bytes02);
    const __m128i oddShades = _mm_blend_epi16(shadePairs, _mm_set1_epi32(0x00FF0000), 0xAA);
    return _mm_or_si128(scaleBytes(even, shadePairs), _mm_slli_epi32(scaleBytes(odd, oddShades), 8));
}

// Each 16 bytes of pixels made once from the period's 16 bytes of cells and
// stored to every row. Where the scale is one a frame is mostly drawn at,
// it is known to the compiler, which then keeps a period's vectors in
// registers and unrolls the stores: a loop a store took three times the
// time of a memset of the frame.
template <int knownScale>
CONIC_TARGET_SSE41 void spreadBytesAt(const std::uint8_t* cells, int count, const SpreadPlan& plan,
                                      std::uint8_t* pixels, std::ptrdiff_t strideBytes)
{
    __m128i pick[knownScale];
    for (int j = 0; j < knownScale; ++j)
        pick[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(plan.pick[j]));
    for (int x = 0; x < count; x += 16) {
        const __m128i period = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + x));
        __m128i spread[knownScale];
        for (int j = 0; j < knownScale; ++j)
            spread[j] = _mm_shuffle_epi8(period, pick[j]);
        std::uint8_t* out = pixels + x * knownScale;
        for (int row = 0; row < knownScale; ++row, out += strideBytes)
            for (int j = 0; j < knownScale; ++j)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * j), spread[j]);
    }
}

CONIC_TARGET_SSE41 void spreadBytes(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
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
        const __m128i period = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + x));
        for (int j = 0; j < plan.scale; ++j, out += 16) {
            const __m128i picked = _mm_shuffle_epi8(period,
                                                    _mm_load_si128(reinterpret_cast<const __m128i*>(plan.pick[j])));
            for (int row = 0; row < rows; ++row)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + row * strideBytes), picked);
        }
    }
}

}  // namespace

CONIC_TARGET_SSE41 void sse41Texels32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    const auto* texture = static_cast<const std::uint32_t*>(source.texture);
    lookUpCells(source, cells, pixels, [texture](int, unsigned index) { return texture[index]; });
}

CONIC_TARGET_SSE41 void sse41Texels8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    const auto* texture = static_cast<const std::uint8_t*>(source.texture);
    lookUpCells(source, cells, pixels, [texture](int, unsigned index) { return texture[index]; });
}

CONIC_TARGET_SSE41 void sse41Shaded8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    const auto* texture = static_cast<const std::uint8_t*>(source.texture);
    const std::uint8_t* shades = source.shades;
    const std::uint8_t* depth = cells.depth;
    lookUpCells(source, cells, pixels, [=](int x, unsigned index) { return shades[depth[x] * 256u + texture[index]]; });
}

CONIC_TARGET_SSE41 void sse41Spread8(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                                     std::ptrdiff_t stride, int rows)
{
    spreadBytes(cells, count, plan, pixels, stride, rows);
}

namespace {

CONIC_TARGET_SSE41 void fogged32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    sse41Texels32(source, cells, pixels);
    const std::uint32_t* pair = source.shadePair;
    const std::uint8_t* depth = cells.depth;
    for (int x = 0; x < cells.count; x += 4) {
        __m128i* four = reinterpret_cast<__m128i*>(pixels + x);
        const __m128i shades = _mm_setr_epi32(static_cast<int>(pair[depth[x]]), static_cast<int>(pair[depth[x + 1]]),
                                              static_cast<int>(pair[depth[x + 2]]),
                                              static_cast<int>(pair[depth[x + 3]]));
        _mm_storeu_si128(four, fogFour(_mm_loadu_si128(four), shades));
    }
}

CONIC_TARGET_SSE41 void spread32(const std::uint32_t* cells, int count, const SpreadPlan& plan, std::uint32_t* pixels,
                                 std::ptrdiff_t stride, int rows)
{
    spreadBytes(reinterpret_cast<const std::uint8_t*>(cells), count * 4, plan, reinterpret_cast<std::uint8_t*>(pixels),
                stride * 4, rows);
}

bool supportedSse41()
{
    return hasCpuFeatures(cpuSse41);
}

}  // namespace

const TunnelPath sse41Path{"sse4.1",     supportedSse41, sse41Texels32, sse41Texels8,
                           sse41Shaded8, fogged32,       spread32,      sse41Spread8};

}  // namespace conicarr::detail

#endif
