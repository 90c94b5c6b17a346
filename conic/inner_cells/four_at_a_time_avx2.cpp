// The inner cells' search, its first step four cells at a time, for x86
// processors with AVX2 (inner_search.h): the same reads, compares and
// arithmetic as the one-cell search in inner_cells.cpp, whose reasoning
// holds here too, lane by lane.

#include "inner_cells/inner_search.h"

#if CONIC_BUILDS_FOUR_AT_A_TIME

#include <immintrin.h>

#include "cpu_features.h"

namespace conicarr::detail::inner {

namespace {

// Four consecutive inner cells of one row, on one side of the centre
// column and so in one quadrant: their spans and where they are.
struct FourCells {
    __m256d uLo, uHi, vLo, vHi;
    __m128i x, y;
};

// Table reads for four lanes, as plain loads: a direction's sine and cosine
// are one 16-byte load, and the four are transposed (on Zen 2 as fast as
// gathers, measured, with half the reads).
struct FourDirections {
    __m256d sine, cosine;
};
CONIC_TARGET_AVX2_INLINE FourDirections loadDirections(const DirectionTable& d, __m128i a)
{
    const auto at = [&d](int i) { return _mm_loadu_pd(&d[static_cast<std::size_t>(i)].sine); };
    const __m256d even = _mm256_set_m128d(at(_mm_extract_epi32(a, 2)), at(_mm_cvtsi128_si32(a)));
    const __m256d odd = _mm256_set_m128d(at(_mm_extract_epi32(a, 3)), at(_mm_extract_epi32(a, 1)));
    return FourDirections{_mm256_unpacklo_pd(even, odd), _mm256_unpackhi_pd(even, odd)};
}
CONIC_TARGET_AVX2_INLINE __m256d loadFour(const double* table, __m128i i)
{
    return _mm256_setr_pd(table[_mm_cvtsi128_si32(i)], table[_mm_extract_epi32(i, 1)], table[_mm_extract_epi32(i, 2)],
                          table[_mm_extract_epi32(i, 3)]);
}
template <typename T>
CONIC_TARGET_AVX2_INLINE __m128i loadFour(const T* table, __m128i i)
{
    return _mm_setr_epi32(table[_mm_cvtsi128_si32(i)], table[_mm_extract_epi32(i, 1)], table[_mm_extract_epi32(i, 2)],
                          table[_mm_extract_epi32(i, 3)]);
}

// The low 32 bits of each 64-bit lane.
CONIC_TARGET_AVX2_INLINE __m128i low32(__m256i v)
{
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

// For four directions, one a cell, what the last sample of the direction's
// window says: hit when it lands in the cell, empty when the window holds
// no sample; as masks.
struct Probe4 {
    __m256d hit, empty;
    __m128i k;
};

CONIC_TARGET_AVX2_INLINE Probe4 probeFour(const FourCells& c, const DirectionTable& directions,
                                          const DirectionTable& inverses, __m128i a)
{
    // lastSampleAlong's window, and the last sample at or below its top
    // from the bucket table, for tops from 1 to 64; elsewhere neither hit
    // nor empty is claimed.
    const __m256d m = _mm256_set1_pd(margin);
    const __m256d one = _mm256_set1_pd(1);
    const FourDirections inverse = loadDirections(inverses, a);
    const __m256d ua = _mm256_mul_pd(_mm256_sub_pd(c.uLo, m), inverse.sine);
    const __m256d ub = _mm256_mul_pd(_mm256_add_pd(c.uHi, m), inverse.sine);
    const __m256d va = _mm256_mul_pd(_mm256_sub_pd(c.vLo, m), inverse.cosine);
    const __m256d vb = _mm256_mul_pd(_mm256_add_pd(c.vHi, m), inverse.cosine);
    const __m256d low = _mm256_max_pd(_mm256_min_pd(ua, ub), _mm256_min_pd(va, vb));
    const __m256d high = _mm256_min_pd(_mm256_max_pd(ua, ub), _mm256_max_pd(va, vb));
    const __m256d inBuckets = _mm256_and_pd(_mm256_cmp_pd(high, one, _CMP_GE_OQ),
                                            _mm256_cmp_pd(high, _mm256_set1_pd(1 << octaves), _CMP_LT_OQ));
    const __m256d r = _mm256_min_pd(_mm256_max_pd(high, one), _mm256_set1_pd(1 << octaves));
    const __m128i bucket = _mm_min_epi32(_mm_sub_epi32(low32(
                                                           _mm256_srli_epi64(_mm256_castpd_si256(r), 52 - bucketBits)),
                                                       _mm_set1_epi32(static_cast<int>(octaveOne))),
                                         _mm_set1_epi32((octaves << bucketBits) - 1));
    const double* radius = conicSampleSeries.radius.data();
    const __m128i next = _mm_add_epi32(loadFour(buckets.lastBelow, bucket), _mm_set1_epi32(1));
    const __m256d atNext = _mm256_cmp_pd(loadFour(radius, next), r, _CMP_LE_OQ);
    const __m128i k = _mm_sub_epi32(next, _mm256_cvttpd_epi32(_mm256_andnot_pd(atNext, one)));
    const __m256d rk = loadFour(radius, k);
    const __m256d inWindow = _mm256_cmp_pd(rk, low, _CMP_GE_OQ);
    // The sample's cell, in the sweep's arithmetic.
    const FourDirections dir = loadDirections(directions, a);
    const __m128i col = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(dir.sine, rk), _mm256_set1_pd(centreColumn)));
    const __m128i row = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(dir.cosine, rk), _mm256_set1_pd(centreRow)));
    const __m128i lands = _mm_and_si128(_mm_cmpeq_epi32(col, c.x), _mm_cmpeq_epi32(row, c.y));
    const __m256d landsWide = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(lands));
    return Probe4{_mm256_and_pd(inBuckets, _mm256_and_pd(inWindow, landsWide)), _mm256_andnot_pd(inWindow, inBuckets),
                  k};
}

// The search's first step for four cells at once. The highest candidate
// comes from the lattice table. The last sample of its window, or, when
// that window holds none, the last of the window of the direction below,
// settles a cell when it lands there: 2,745 of the 2,752 cells given at
// 30 px (tests/inner_cells_test.cpp counts them). The returned mask
// has a bit for each cell settled, with its direction in top and its sample
// in k; every other cell needs the full search.
CONIC_TARGET_AVX2_INLINE unsigned settleFour(const FourCells& c, bool right, bool below,
                                             const DirectionTable& directions, const DirectionTable& inverses, int* top,
                                             int* k)
{
    // The corner at the high end of the range, by the quadrant (angularEnds).
    const __m256d uh = below ? c.uHi : c.uLo;
    const __m256d vh = right ? c.vLo : c.vHi;
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d au = _mm256_andnot_pd(signBit, uh);
    const __m256d av = _mm256_andnot_pd(signBit, vh);
    const __m256d reach = _mm256_set1_pd(quarterReach);
    const __m256d inTable = _mm256_and_pd(_mm256_cmp_pd(au, reach, _CMP_LE_OQ), _mm256_cmp_pd(av, reach, _CMP_LE_OQ));
    const __m128i cell = _mm_add_epi32(_mm_mullo_epi32(_mm256_cvttpd_epi32(_mm256_min_pd(au, reach)),
                                                       _mm_set1_epi32(quarterReach + 1)),
                                       _mm256_cvttpd_epi32(_mm256_min_pd(av, reach)));
    const __m128i entry = loadFour(&latticeAngles.angle[0][0], cell);
    // roughAngle, lane by lane.
    __m256d angle = _mm256_mul_pd(_mm256_cvtepi32_pd(entry), _mm256_set1_pd(quarterUnit));
    angle = _mm256_blendv_pd(angle, _mm256_sub_pd(_mm256_set1_pd(std::numbers::pi), angle),
                             _mm256_cmp_pd(vh, _mm256_setzero_pd(), _CMP_LT_OQ));
    if (!right)
        angle = _mm256_sub_pd(_mm256_set1_pd(turn), angle);
    const __m256d guess = _mm256_round_pd(_mm256_mul_pd(angle, _mm256_set1_pd(1 / step)), _MM_FROUND_TO_ZERO);
    // Guesses from 2 keep the direction below the lowest candidate, g - 2,
    // in the table; those near the ends of the turn get the full search.
    const __m256d inRange = _mm256_and_pd(_mm256_cmp_pd(guess, _mm256_set1_pd(2), _CMP_GE_OQ),
                                          _mm256_cmp_pd(guess, _mm256_set1_pd(directionCount - 3), _CMP_LE_OQ));
    const __m128i g = _mm256_cvttpd_epi32(
        _mm256_min_pd(_mm256_max_pd(guess, _mm256_set1_pd(2)), _mm256_set1_pd(directionCount - 3)));
    // From the table the guess is within 0.011 directions of the corner, so
    // the highest candidate is the guess or the one below it. No cross
    // product is needed to say which: a direction above the corner has no
    // sample in the cell, so when the guess is above it, its window holds no
    // sample or its last sample misses the cell, and the direction below
    // decides or the full search does. (That the guess is never one below
    // the highest candidate for these cells is what the test of this step
    // checks: every cell it settles against the full search.)
    const __m128i t = g;
    const __m128i below1 = _mm_sub_epi32(t, _mm_set1_epi32(1));
    const Probe4 first = probeFour(c, directions, inverses, t);
    const Probe4 second = probeFour(c, directions, inverses, below1);
    // The highest candidate's last sample, or when its window holds none,
    // the one below's.
    const __m256d sure = _mm256_and_pd(inTable, inRange);
    const __m256d settled = _mm256_and_pd(sure, _mm256_or_pd(first.hit, _mm256_and_pd(first.empty, second.hit)));
    const __m128i useFirst = low32(_mm256_castpd_si256(first.hit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(top), _mm_blendv_epi8(below1, t, useFirst));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(k), _mm_blendv_epi8(second.k, first.k, useFirst));
    return static_cast<unsigned>(_mm256_movemask_pd(settled));
}

// The cells of the row at columns x to x + 3, x from 1 (column 0 is wider).
CONIC_TARGET_AVX2_INLINE FourCells fourCells(const RowCells& row, int x)
{
    const __m256d uLo = _mm256_add_pd(_mm256_set1_pd(x - centreColumn), _mm256_setr_pd(0, 1, 2, 3));
    return FourCells{uLo,
                     _mm256_add_pd(uLo, _mm256_set1_pd(1)),
                     _mm256_set1_pd(row.v.lo),
                     _mm256_set1_pd(row.v.hi),
                     _mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3)),
                     _mm_set1_epi32(row.y)};
}

}  // namespace

CONIC_TARGET_AVX2 int settleFoursAvx2(const RowCells& row, const DirectionTable& directions,
                                      const DirectionTable& inverses, bool* settled, Sample* last)
{
    const bool right = row.first >= centreColumn;
    const bool below = row.v.lo >= 0;
    int x = row.first;
    for (; x + 3 <= row.last; x += 4) {
        int top[4];
        int k[4];
        const unsigned mask = settleFour(fourCells(row, x), right, below, directions, inverses, top, k);
        for (int j = 0; j < 4; ++j) {
            const int i = x - row.first + j;
            settled[i] = (mask & (1u << j)) != 0;
            last[i] = Sample{top[j], k[j]};
        }
    }
    return x;
}

}  // namespace conicarr::detail::inner

namespace conicarr::detail {

// The step starts at column 1: column 0's cell is wider, and is left to the
// full search.
const InnerCellSolver fourAtATimeSolver{"four at a time", [] { return hasCpuFeatures(cpuAvx2); },
                                        [](const inner::RowCells& row, const DirectionTable& directions,
                                           const DirectionTable& inverses, bool* settled, inner::Sample* last) {
                                            return row.first >= 1 ? inner::settleFoursAvx2(row, directions, inverses,
                                                                                           settled, last)
                                                                  : row.first;
                                        }};

}  // namespace conicarr::detail

#endif
