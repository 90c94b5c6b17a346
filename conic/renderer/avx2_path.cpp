// The AVX2 path, for x86 processors with AVX2: the vector paths' fog and
// spread (vector_path.h) on 256-bit vectors, the fog eight pixels a step
// and the 32-bit spread a 32-byte store. The texels are fetched as the
// SSE4.1 path fetches them, one load each from indices made a vector at a
// time: gathers of them are slower on the machines measured, in every form
// (docs/performance.md), and the 8-bit spread stays 16 bytes a store.

#include "renderer/path_registry.h"

#if CONIC_RENDERS_AVX2

#include <immintrin.h>

#include "cpu_features.h"
#include "renderer/avx2_cells.h"
#include "renderer/sse41_cells.h"

#define CONIC_PATH_TARGET CONIC_TARGET_AVX2
#include "renderer/vector_path.h"

namespace conicarr::detail {

namespace {

// Only the fog and the spread: the texels are the SSE4.1 path's.
struct Avx2Ops {
    using Vector = __m256i;
    CONIC_TARGET_AVX2 static Vector spreadPeriod(Vector period, Vector lanes)
    {
        return _mm256_permutevar8x32_epi32(period, lanes);
    }

    CONIC_TARGET_AVX2 static Vector shadesOf(const FrameSource& source, const std::uint8_t* d)
    {
        const std::uint32_t* pair = source.shadePair;
        return _mm256_setr_epi32(static_cast<int>(pair[d[0]]), static_cast<int>(pair[d[1]]),
                                 static_cast<int>(pair[d[2]]), static_cast<int>(pair[d[3]]),
                                 static_cast<int>(pair[d[4]]), static_cast<int>(pair[d[5]]),
                                 static_cast<int>(pair[d[6]]), static_cast<int>(pair[d[7]]));
    }
    // As the SSE4.1 path divides, eight pixels a step.
    CONIC_TARGET_AVX2 static Vector divide255(Vector x)
    {
        return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
    }
};

}  // namespace

CONIC_TARGET_AVX2 void avx2Fogged32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    sse41Texels32(source, cells, pixels);
    fogInPlace<Avx2Ops>(source, cells, pixels);
}

CONIC_TARGET_AVX2 void avx2Spread32(const std::uint32_t* cells, int count, const SpreadPlan& plan,
                                    std::uint32_t* pixels, std::ptrdiff_t stride, int rows)
{
    vectorSpread<Avx2Ops>(cells, count, plan, pixels, stride, rows);
}

namespace {

bool supportedAvx2()
{
    return hasCpuFeatures(cpuAvx2);
}

}  // namespace

const TunnelPath avx2Path{"avx2",       supportedAvx2, sse41Texels32, sse41Texels8, sse41Shaded8,
                          avx2Fogged32, avx2Spread32,  sse41Spread8,  nullptr};

}  // namespace conicarr::detail

#endif
