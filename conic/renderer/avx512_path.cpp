// The AVX-512 path, for x86 processors with AVX-512 F, BW and VL: the AVX2
// path's functions, and its own 32-bit texels drawn straight into the frame
// at a column factor up to shownRowScales. Sixteen cells a step: their
// texel indices made in 16-bit lanes as the SSE4.1 path makes them, the
// texels gathered into one register, spread by a permute and each vector
// stored, 64 bytes, to every pixel row of the cell row. Going through a row
// of cells, as the other forms do, costs its store and load of each texel;
// 32-byte stores cost more than these do (docs/performance.md).

#include "renderer/path_registry.h"

#if CONIC_RENDERS_AVX512

#include <immintrin.h>

#include "cpu_features.h"
#include "renderer/avx2_cells.h"
#include "renderer/sse41_cells.h"

namespace conicarr::detail {

namespace {

constexpr int stepCells = 16;
// The masked forms of the operations, with every lane: GCC 12 warns that
// the plain forms' undefined start value may be used.
constexpr __mmask16 allLanes = 0xFFFF;

// The view's and the shape's numbers in every 16-bit lane.
struct IndexLanes {
    __m256i turn, move, rowsPerDepth, repeats, twist, low8;
};

CONIC_TARGET_AVX512 __m256i every(unsigned value)
{
    return _mm256_set1_epi16(static_cast<short>(value & 0xFFFFu));
}

CONIC_TARGET_AVX512 IndexLanes indexLanes(const FrameSource& source)
{
    return IndexLanes{every(source.turn),    every(source.move),  every(source.rowsPerDepth),
                      every(source.repeats), every(source.twist), _mm256_set1_epi16(255)};
}

// ((depth * rowsPerDepth + move) << 8) + ((angle * repeats + turn + depth *
// twist) & 255) of sixteen cells, in 32-bit lanes: the shift drops all but
// the low 8 bits of the row, as the rule's & 255 does.
template <bool shaped>
CONIC_TARGET_AVX512 __m512i texelIndices(const IndexLanes& v, const std::uint8_t* angle, const std::uint8_t* depth)
{
    const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(angle)));
    const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(depth)));
    const __m256i row = _mm256_slli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d, v.rowsPerDepth), v.move), 8);
    __m256i column = a;
    if constexpr (shaped)
        column = _mm256_add_epi16(_mm256_mullo_epi16(a, v.repeats), _mm256_mullo_epi16(d, v.twist));
    column = _mm256_and_si256(_mm256_add_epi16(column, v.turn), v.low8);
    return _mm512_maskz_cvtepu16_epi32(allLanes, _mm256_or_si256(row, column));
}

// Vector j of a step's pixels takes cell (16 * j + k) / scale in lane k.
template <int scale>
CONIC_TARGET_AVX512 __m512i spreadLanes(int j)
{
    alignas(64) std::int32_t lane[stepCells];
    for (int k = 0; k < stepCells; ++k)
        lane[k] = (stepCells * j + k) / scale;
    return _mm512_load_si512(lane);
}

template <int scale, bool shaped>
CONIC_TARGET_AVX512 void rowsAt(const FrameSource& source, const ShownRow<std::uint32_t>* rows, int count,
                                std::ptrdiff_t stride)
{
    const IndexLanes lanes = indexLanes(source);
    const auto* texture = static_cast<const int*>(source.texture);
    __m512i pattern[scale];
    for (int j = 0; j < scale; ++j)
        pattern[j] = spreadLanes<scale>(j);
    // The rows in locals: the frame's stores may alias what rows holds.
    const std::uint8_t* angle[2];
    const std::uint8_t* depth[2];
    std::uint32_t* pixels[2];
    int pixelRows[2];
    for (int i = 0; i < count; ++i) {
        angle[i] = rows[i].cells.angle;
        depth[i] = rows[i].cells.depth;
        pixels[i] = rows[i].pixels;
        pixelRows[i] = rows[i].rows;
    }
    const int cells = rows[0].cells.count;
    for (int x = 0; x < cells; x += stepCells) {
        for (int i = 0; i < count; ++i) {
            const __m512i index = texelIndices<shaped>(lanes, angle[i] + x, depth[i] + x);
            // The indices as the gather's start value, which every lane
            // replaces.
            const __m512i texels = _mm512_mask_i32gather_epi32(index, allLanes, index, texture, 4);
            __m512i spread[scale];
            for (int j = 0; j < scale; ++j)
                spread[j] = scale == 1 ? texels : _mm512_maskz_permutexvar_epi32(allLanes, pattern[j], texels);
            std::uint32_t* out = pixels[i] + static_cast<std::ptrdiff_t>(x) * scale;
            for (int r = 0; r < pixelRows[i]; ++r, out += stride)
                for (int j = 0; j < scale; ++j)
                    _mm512_storeu_si512(out + stepCells * j, spread[j]);
        }
    }
}

template <bool shaped>
CONIC_TARGET_AVX512 void rowsShaped(const FrameSource& source, const ShownRow<std::uint32_t>* rows, int count,
                                    int scale, std::ptrdiff_t stride)
{
    switch (scale) {
    case 1:
        return rowsAt<1, shaped>(source, rows, count, stride);
    case 2:
        return rowsAt<2, shaped>(source, rows, count, stride);
    case 3:
        return rowsAt<3, shaped>(source, rows, count, stride);
    default:
        return rowsAt<4, shaped>(source, rows, count, stride);
    }
}

static_assert(shownRowScales == 4, "texelRows32 has a case for each column factor up to shownRowScales");

CONIC_TARGET_AVX512 void texelRows32(const FrameSource& source, const ShownRow<std::uint32_t>* rows, int count,
                                     const SpreadPlan& plan, std::ptrdiff_t stride)
{
    if (source.shaped)
        rowsShaped<true>(source, rows, count, plan.scale, stride);
    else
        rowsShaped<false>(source, rows, count, plan.scale, stride);
}

bool supportedAvx512()
{
    return hasCpuFeatures(cpuAvx512);
}

}  // namespace

const TunnelPath avx512Path{"avx512",     supportedAvx512, sse41Texels32, sse41Texels8, sse41Shaded8,
                            avx2Fogged32, avx2Spread32,    sse41Spread8,  texelRows32};

}  // namespace conicarr::detail

#endif
