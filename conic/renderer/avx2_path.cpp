// The AVX2 path, for x86 processors with AVX2: the fog's arithmetic eight
// pixels a step, and the 32-bit spread a 32-byte store. The texels are
// fetched as the SSE4.1 path fetches them, one load each from indices made
// a vector at a time: gathers of them took longer on this project's machine
// in every form (README, Performance, drawTunnel), and the 8-bit spread
// stays 16 bytes a store.

#include "renderer/path_registry.h"

#if CONIC_RENDERS_AVX2

#include <immintrin.h>

#include "cpu_features.h"
#include "renderer/sse41_cells.h"

namespace conicarr::detail {

namespace {

CONIC_TARGET_AVX2 void store(std::uint32_t* pixels, __m256i eight)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), eight);
}

// (c * s + 127) / 255 of 16-bit lanes c and s: exact for every c and s to
// 255 as (x * 0x8081) >> 23, x = c * s + 127 (tests/tunnel_renderer_test.cpp
// tries every pair through the path).
CONIC_TARGET_AVX2 __m256i scaleBytes(__m256i c, __m256i s)
{
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(c, s), _mm256_set1_epi16(127));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Eight texels fogged: bytes 0 and 2 in one pair of 16-bit lanes, 1 and 3
// in another, scaled by the shade, and byte 3 by 255, which keeps it.
CONIC_TARGET_AVX2 __m256i fogEight(__m256i texels, __m256i shadePairs)
{
    const __m256i bytes02 = _mm256_set1_epi32(0x00FF00FF);
    const __m256i even = _mm256_and_si256(texels, bytes02);
    const __m256i odd = _mm256_and_si256(_mm256_srli_epi32(texels, 8), bytes02);
    const __m256i oddShades = _mm256_blend_epi16(shadePairs, _mm256_set1_epi32(0x00FF0000), 0xAA);
    return _mm256_or_si256(scaleBytes(even, shadePairs), _mm256_slli_epi32(scaleBytes(odd, oddShades), 8));
}

// The texels as the SSE4.1 path fetches them, then fogged in place, the
// shades of the depths gathered from the frame's small table of them.
CONIC_TARGET_AVX2 void fogged32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    sse41Texels32(source, cells, pixels);
    const std::uint32_t* pair = source.shadePair;
    const std::uint8_t* d = cells.depth;
    for (int x = 0; x < cells.count; x += 8) {
        const __m256i shades = _mm256_setr_epi32(static_cast<int>(pair[d[x]]), static_cast<int>(pair[d[x + 1]]),
                                                 static_cast<int>(pair[d[x + 2]]), static_cast<int>(pair[d[x + 3]]),
                                                 static_cast<int>(pair[d[x + 4]]), static_cast<int>(pair[d[x + 5]]),
                                                 static_cast<int>(pair[d[x + 6]]), static_cast<int>(pair[d[x + 7]]));
        const __m256i texels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x));
        store(pixels + x, fogEight(texels, shades));
    }
}

// Each vector of pixels made once and stored to every row. Where the scale
// is one a frame is mostly drawn at, it is known to the compiler, which then
// keeps a period's vectors in registers and unrolls the stores: a loop a
// store took twice the time of a memset of the frame.
template <int knownScale>
CONIC_TARGET_AVX2 void spread32At(const std::uint32_t* cells, int count, const SpreadPlan& plan, std::uint32_t* pixels,
                                  std::ptrdiff_t stride)
{
    __m256i lanes[knownScale];
    for (int j = 0; j < knownScale; ++j)
        lanes[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.lane[j]));
    for (int x = 0; x < count; x += 8) {
        const __m256i period = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + x));
        __m256i spread[knownScale];
        for (int j = 0; j < knownScale; ++j)
            spread[j] = _mm256_permutevar8x32_epi32(period, lanes[j]);
        std::uint32_t* out = pixels + x * knownScale;
        for (int row = 0; row < knownScale; ++row, out += stride)
            for (int j = 0; j < knownScale; ++j)
                store(out + 8 * j, spread[j]);
    }
}

CONIC_TARGET_AVX2 void spread32(const std::uint32_t* cells, int count, const SpreadPlan& plan, std::uint32_t* pixels,
                                std::ptrdiff_t stride, int rows)
{
    if (rows == plan.scale && plan.scale == 2)
        return spread32At<2>(cells, count, plan, pixels, stride);
    if (rows == plan.scale && plan.scale == 3)
        return spread32At<3>(cells, count, plan, pixels, stride);
    if (rows == plan.scale && plan.scale == 4)
        return spread32At<4>(cells, count, plan, pixels, stride);
    std::uint32_t* out = pixels;
    for (int x = 0; x < count; x += 8) {
        const __m256i period = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + x));
        for (int j = 0; j < plan.scale; ++j, out += 8) {
            const __m256i lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.lane[j]));
            const __m256i spread = _mm256_permutevar8x32_epi32(period, lanes);
            for (int row = 0; row < rows; ++row)
                store(out + row * stride, spread);
        }
    }
}

bool supportedAvx2()
{
    return hasCpuFeatures(cpuAvx2);
}

}  // namespace

const TunnelPath avx2Path{"avx2",       supportedAvx2, sse41Texels32, sse41Texels8,
                          sse41Shaded8, fogged32,      spread32,      sse41Spread8};

}  // namespace conicarr::detail

#endif
