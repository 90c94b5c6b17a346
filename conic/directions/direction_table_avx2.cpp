// The direction table four directions at a time, for x86 processors with
// AVX2: each lane takes sineCosine's operations in the same order, the
// quadrant's swap and signs by blends, so the table holds the same bits.

#include "directions/direction_table.h"

#if CONIC_BUILDS_AVX2_DIRECTIONS

#include <immintrin.h>

#include "cpu_features.h"
#include "directions/sine_cosine_kernels.h"

namespace conicarr::detail {

namespace {

using namespace sine_cosine;
CONIC_SINE_COSINE_KERNELS(CONIC_TARGET_AVX2, __m256d)

// All ones in the lanes of v that have bit b set.
CONIC_TARGET_AVX2 __m256d hasBit(__m256i v, __m256i b)
{
    return _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(v, b), b));
}

}  // namespace

CONIC_TARGET_AVX2 void fillDirectionTableAvx2(DirectionTable& directions)
{
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d minusOne = _mm256_set1_pd(-1.0);
    const __m256i oneBit = _mm256_set1_epi64x(1);
    const __m256i twoBit = _mm256_set1_epi64x(2);
    __m256d a = _mm256_setr_pd(0, 1, 2, 3);
    for (std::size_t i = 0; i < directions.size(); i += 4) {
        const __m256d theta = _mm256_mul_pd(_mm256_mul_pd(a, _mm256_set1_pd(piApprox)), _mm256_set1_pd(angleScale));
        const __m128i n = _mm256_cvttpd_epi32(
            _mm256_add_pd(_mm256_mul_pd(theta, _mm256_set1_pd(twoOverPi)), _mm256_set1_pd(0.5)));
        const __m256d nd = _mm256_cvtepi32_pd(n);
        const __m256d t = _mm256_sub_pd(_mm256_sub_pd(theta, _mm256_mul_pd(nd, _mm256_set1_pd(pio2Head))),
                                        _mm256_mul_pd(nd, _mm256_set1_pd(pio2Tail)));
        const __m256d s = sineKernel(t);
        const __m256d c = cosineKernel(t);
        const __m256i wide = _mm256_cvtepi32_epi64(n);
        const __m256i nextWide = _mm256_add_epi64(wide, oneBit);
        const __m256d odd = hasBit(wide, oneBit);
        const __m256d sine = _mm256_mul_pd(_mm256_blendv_pd(one, minusOne, hasBit(wide, twoBit)),
                                           _mm256_blendv_pd(s, c, odd));
        const __m256d cosine = _mm256_mul_pd(_mm256_blendv_pd(one, minusOne, hasBit(nextWide, twoBit)),
                                             _mm256_blendv_pd(c, s, odd));
        // Interleaved as the table holds them: sine, cosine, sine, cosine.
        const __m256d low = _mm256_unpacklo_pd(sine, cosine);
        const __m256d high = _mm256_unpackhi_pd(sine, cosine);
        _mm256_storeu_pd(&directions[i].sine, _mm256_permute2f128_pd(low, high, 0x20));
        _mm256_storeu_pd(&directions[i + 2].sine, _mm256_permute2f128_pd(low, high, 0x31));
        a = _mm256_add_pd(a, _mm256_set1_pd(4.0));
    }
}

const DirectionFill fourAtATimeDirections{"four at a time", [] { return hasCpuFeatures(cpuAvx2); },
                                          fillDirectionTableAvx2};

}  // namespace conicarr::detail

#endif
