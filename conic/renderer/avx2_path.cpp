// The AVX2 path, for x86 processors with AVX2: sixteen cells' texel indices
// a step in 16-bit lanes, the texels fetched eight at a time by gathers, and
// the spread one shuffle for every row a vector of pixels covers.

#include "renderer/path_registry.h"

#if CONIC_RENDERS_AVX2

#include <immintrin.h>

#include "cpu_features.h"
#include "renderer/scalar_cells.h"

#define CONIC_TARGET_AVX2 __attribute__((target("avx2")))

namespace conicarr::detail {

namespace {

struct ViewLanes {
    __m256i turn, move, rowsPerDepth;  // 16-bit lanes
};

CONIC_TARGET_AVX2 ViewLanes viewLanes(const FrameSource& source)
{
    return ViewLanes{_mm256_set1_epi16(static_cast<short>(source.turn)),
                     _mm256_set1_epi16(static_cast<short>(source.move)),
                     _mm256_set1_epi16(static_cast<short>(source.rowsPerDepth))};
}

// The texel indices of the sixteen cells from angle[0] and depth[0]:
// ((depth * rowsPerDepth + move) << 8) + ((angle + turn) & 255) in 16-bit
// lanes, where the shift drops all but the low 8 bits of the row, as the
// rule's & 255 does.
CONIC_TARGET_AVX2 __m256i texelIndices(const ViewLanes& v, const std::uint8_t* angle, const std::uint8_t* depth)
{
    const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(angle)));
    const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(depth)));
    const __m256i row = _mm256_slli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d, v.rowsPerDepth), v.move), 8);
    const __m256i column = _mm256_and_si256(_mm256_add_epi16(a, v.turn), _mm256_set1_epi16(255));
    return _mm256_or_si256(row, column);
}

CONIC_TARGET_AVX2 __m256i lowEight(__m256i indices)
{
    return _mm256_cvtepu16_epi32(_mm256_castsi256_si128(indices));
}
CONIC_TARGET_AVX2 __m256i highEight(__m256i indices)
{
    return _mm256_cvtepu16_epi32(_mm256_extracti128_si256(indices, 1));
}

CONIC_TARGET_AVX2 __m256i gather32(const std::uint32_t* table, __m256i indices)
{
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), indices, 4);
}

// Bytes of a 65,536-byte table: each gathered as the aligned 4 bytes that
// hold it, which never reach past the table's end, and shifted down.
CONIC_TARGET_AVX2 __m256i gather8(const std::uint8_t* table, __m256i indices)
{
    const __m256i three = _mm256_set1_epi32(3);
    const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table),
                                                 _mm256_andnot_si256(three, indices), 1);
    const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(indices, three), 3);
    return _mm256_and_si256(_mm256_srlv_epi32(words, shift), _mm256_set1_epi32(255));
}

// Sixteen 32-bit lanes holding bytes, as sixteen bytes in order.
CONIC_TARGET_AVX2 __m128i packBytes(__m256i low, __m256i high)
{
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

CONIC_TARGET_AVX2 __m256i eightDepths(const std::uint8_t* depth)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(depth)));
}

CONIC_TARGET_AVX2 void store(std::uint32_t* pixels, __m256i eight)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), eight);
}

CONIC_TARGET_AVX2 void texels32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    const auto* texture = static_cast<const std::uint32_t*>(source.texture);
    const ViewLanes v = viewLanes(source);
    for (int x = 0; x < cells.count; x += 16) {
        const __m256i indices = texelIndices(v, cells.angle + x, cells.depth + x);
        store(pixels + x, gather32(texture, lowEight(indices)));
        store(pixels + x + 8, gather32(texture, highEight(indices)));
    }
}

CONIC_TARGET_AVX2 void texels8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    const auto* texture = static_cast<const std::uint8_t*>(source.texture);
    const ViewLanes v = viewLanes(source);
    for (int x = 0; x < cells.count; x += 16) {
        const __m256i indices = texelIndices(v, cells.angle + x, cells.depth + x);
        const __m128i texels = packBytes(gather8(texture, lowEight(indices)), gather8(texture, highEight(indices)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), texels);
    }
}

// The shade of each texel at its cell's depth: shades[depth << 8 | texel].
CONIC_TARGET_AVX2 __m256i shadeEight(const std::uint8_t* shades, const std::uint8_t* depth, __m256i texels)
{
    return gather8(shades, _mm256_or_si256(_mm256_slli_epi32(eightDepths(depth), 8), texels));
}

CONIC_TARGET_AVX2 void shaded8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    const auto* texture = static_cast<const std::uint8_t*>(source.texture);
    const ViewLanes v = viewLanes(source);
    for (int x = 0; x < cells.count; x += 16) {
        const __m256i indices = texelIndices(v, cells.angle + x, cells.depth + x);
        const __m256i low = shadeEight(source.shades, cells.depth + x, gather8(texture, lowEight(indices)));
        const __m256i high = shadeEight(source.shades, cells.depth + x + 8, gather8(texture, highEight(indices)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), packBytes(low, high));
    }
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

CONIC_TARGET_AVX2 void fogged32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    const auto* texture = static_cast<const std::uint32_t*>(source.texture);
    const ViewLanes v = viewLanes(source);
    for (int x = 0; x < cells.count; x += 16) {
        const __m256i indices = texelIndices(v, cells.angle + x, cells.depth + x);
        const __m256i lowShades = gather32(source.shadePair, eightDepths(cells.depth + x));
        const __m256i highShades = gather32(source.shadePair, eightDepths(cells.depth + x + 8));
        store(pixels + x, fogEight(gather32(texture, lowEight(indices)), lowShades));
        store(pixels + x + 8, fogEight(gather32(texture, highEight(indices)), highShades));
    }
}

// Each vector of pixels made once and stored to every row.
CONIC_TARGET_AVX2 void spread32(const std::uint32_t* cells, int count, const SpreadPlan& plan, std::uint32_t* pixels,
                                std::ptrdiff_t stride, int rows)
{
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

CONIC_TARGET_AVX2 void spread8(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                               std::ptrdiff_t stride, int rows)
{
    std::uint8_t* out = pixels;
    for (int x = 0; x < count; x += 16) {
        const __m128i period = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + x));
        for (int j = 0; j < plan.scale; ++j, out += 16) {
            const __m128i picked = _mm_shuffle_epi8(period,
                                                    _mm_load_si128(reinterpret_cast<const __m128i*>(plan.pick[j])));
            for (int row = 0; row < rows; ++row)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + row * stride), picked);
        }
    }
}

bool supportedAvx2()
{
    return hasCpuFeatures(cpuAvx2);
}

}  // namespace

const TunnelPath avx2Path{"avx2", supportedAvx2, texels32, texels8, shaded8, fogged32, spread32, spread8};

}  // namespace conicarr::detail

#endif
