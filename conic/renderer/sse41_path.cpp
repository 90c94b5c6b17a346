// The SSE4.1 path, for x86 processors with SSE4.1: the vector paths'
// algorithm (vector_path.h) on SSE4.1's operations. Its 128-bit vectors are
// those NEON and WebAssembly SIMD hold, which makes it also the measure of
// what those paths earn. The AVX2 path takes its texels and its 8-bit
// spread (sse41_cells.h).

#include "renderer/path_registry.h"

#if CONIC_RENDERS_SSE41

#include <immintrin.h>

#include "cpu_features.h"
#include "renderer/sse41_cells.h"

#define CONIC_PATH_TARGET CONIC_TARGET_SSE41
#include "renderer/vector_path.h"

namespace conicarr::detail {

namespace {

struct Sse41Ops {
    using Vector = __m128i;
    CONIC_TARGET_SSE41 static Vector spreadPeriod(Vector period, Vector pick) { return _mm_shuffle_epi8(period, pick); }

    using Lane = __m128i;
    // ((depth * rowsPerDepth + move) << 8) + ((angle * repeats + turn +
    // depth * twist) & 255) in 16-bit lanes, where the shift drops all but
    // the low 8 bits of the row, as the rule's & 255 does.
    template <bool shaped>
    CONIC_TARGET_SSE41 static void texelIndices(const ViewLanes<Sse41Ops>& v, const std::uint8_t* angle,
                                                const std::uint8_t* depth, std::uint16_t* index)
    {
        const __m128i a = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(angle)));
        const __m128i d = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(depth)));
        const __m128i row = _mm_slli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, v.rowsPerDepth), v.move), 8);
        __m128i column = a;
        if constexpr (shaped)
            column = _mm_add_epi16(_mm_mullo_epi16(a, v.repeats), _mm_mullo_epi16(d, v.twist));
        column = _mm_and_si128(_mm_add_epi16(column, v.turn), _mm_set1_epi16(255));
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_or_si128(row, column));
    }

    CONIC_TARGET_SSE41 static Vector shadesOf(const FrameSource& source, const std::uint8_t* depth)
    {
        const std::uint32_t* pair = source.shadePair;
        return _mm_setr_epi32(static_cast<int>(pair[depth[0]]), static_cast<int>(pair[depth[1]]),
                              static_cast<int>(pair[depth[2]]), static_cast<int>(pair[depth[3]]));
    }
    // x / 255 as (x * 0x8081) >> 23, exact for every x the fog makes
    // (tests/tunnel_renderer_test.cpp tries every byte and shade through the
    // path).
    CONIC_TARGET_SSE41 static Vector divide255(Vector x)
    {
        return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
    }
};

bool supportedSse41()
{
    return hasCpuFeatures(cpuSse41);
}

}  // namespace

CONIC_TARGET_SSE41 void sse41Texels32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    vectorTexels<Sse41Ops>(source, cells, pixels);
}

CONIC_TARGET_SSE41 void sse41Texels8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    vectorTexels<Sse41Ops>(source, cells, pixels);
}

CONIC_TARGET_SSE41 void sse41Shaded8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    vectorShaded8<Sse41Ops>(source, cells, pixels);
}

CONIC_TARGET_SSE41 void sse41Spread8(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                                     std::ptrdiff_t stride, int rows)
{
    vectorSpread<Sse41Ops>(cells, count, plan, pixels, stride, rows);
}

const TunnelPath sse41Path = vectorPath<Sse41Ops>("sse4.1", supportedSse41);

}  // namespace conicarr::detail

#endif
