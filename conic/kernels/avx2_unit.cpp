// The AVX2 unit of the traced sweep (traced_sweep.h), for x86 processors
// with AVX2: the trace eight samples a step in 4-double vectors, the
// skipping rule sixteen samples a compare. The positions use the same IEEE operations as
// the portable kernel (a product and a sum rounded to double, truncation
// toward zero), so the cells are the same bit for bit.

#include "kernels/kernel_registry.h"

#if CONIC_BUILDS_AVX2

#include <immintrin.h>

#include "cpu_features.h"
#include "kernels/traced_sweep.h"

namespace conicarr::detail {

namespace {

CONIC_TARGET_AVX2 __m128i truncatedPositions(__m256d perUnit, __m256d radius, __m256d centre)
{
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(perUnit, radius), centre));
}

struct RayVectors {
    __m256d sine, cosine, column0, row0;
};

// The columns or rows of the eight samples from radius[0], as 16-bit
// integers in sample order. Every position on the screen, and every one the
// padding past its edge can give (within 200 of the centre), is far inside
// the 16-bit range, so the signed narrowing is exact.
CONIC_TARGET_AVX2 __m128i eightPositions(__m256d perUnit, __m256d centre, const double* radius)
{
    return _mm_packs_epi32(truncatedPositions(perUnit, _mm256_loadu_pd(radius), centre),
                           truncatedPositions(perUnit, _mm256_loadu_pd(radius + 4), centre));
}

// The cells of the sixteen samples from radius[0]. A cell index is below
// 64,000, so y * 320 + x is exact in 16-bit lanes, as the low half of the
// product and a sum that cannot wrap on the screen.
CONIC_TARGET_AVX2 __m256i sixteenCells(const RayVectors& v, const double* radius)
{
    const __m256i x = _mm256_set_m128i(eightPositions(v.sine, v.column0, radius + 8),
                                       eightPositions(v.sine, v.column0, radius));
    const __m256i y = _mm256_set_m128i(eightPositions(v.cosine, v.row0, radius + 8),
                                       eightPositions(v.cosine, v.row0, radius));
    return _mm256_add_epi16(_mm256_mullo_epi16(y, _mm256_set1_epi16(screenColumns)), x);
}

CONIC_TARGET_AVX2 void trace(Direction dir, int count, RayCells& ray)
{
    const double* radius = conicSampleSeries.radius.data();
    const RayVectors v{_mm256_set1_pd(dir.sine), _mm256_set1_pd(dir.cosine), _mm256_set1_pd(centreColumn),
                       _mm256_set1_pd(centreRow)};
    CellIndex* cells = sampleCells(ray);
    int k = firstSweptSample;
    for (; k + 16 <= count; k += 16)
        _mm256_store_si256(reinterpret_cast<__m256i*>(cells + k), sixteenCells(v, radius + k));
    if (k < count) {
        // The last vector whole, its lanes from count on set to noCell.
        const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m256i past = _mm256_cmpgt_epi16(lane, _mm256_set1_epi16(static_cast<short>(count - k - 1)));
        const __m256i traced = _mm256_blendv_epi8(sixteenCells(v, tracedRadii(k, 16)),
                                                  _mm256_set1_epi16(static_cast<short>(noCell)), past);
        _mm256_store_si256(reinterpret_cast<__m256i*>(cells + k), traced);
    }
}

CONIC_TARGET_AVX2 __m256i cellsAt(const CellIndex* cells)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
}

// Appends the kept ones among the eight samples numbered from first (in
// every lane), whose mask is keep. The count comes from the mask itself,
// not the table, so that the next store's address waits on no load.
CONIC_TARGET_AVX2 int appendKept(unsigned keep, __m128i first, SampleNumber* kept)
{
    const __m128i lanes = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(keptLanes.lane[keep])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(kept), _mm_add_epi16(lanes, first));
    return __builtin_popcount(keep);
}

// The noCell padding past the end of the ray matches itself, so no sample
// past the last is ever kept.
CONIC_TARGET_AVX2 int keep(const RayCells& ray, const RayCells& next, SampleNumber* kept)
{
    const CellIndex* cells = sampleCells(ray);
    const CellIndex* later = sampleCells(next);
    int n = 0;
    __m128i first = _mm_set1_epi16(static_cast<short>(firstSweptSample));
    const __m128i eight = _mm_set1_epi16(8);
    for (int k = firstSweptSample; k < ray.count; k += 16) {
        const __m256i cell = cellsAt(cells + k);
        const __m256i overwritten = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(cell, cellsAt(cells + k + 1)),
                                                                    _mm256_cmpeq_epi16(cell, cellsAt(later + k))),
                                                    _mm256_cmpeq_epi16(cell, cellsAt(later + k - 1)));
        // One byte a sample, within each 128-bit lane: bits 0-7 are samples
        // 0 to 7, bits 16-23 samples 8 to 15.
        const unsigned mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_packs_epi16(overwritten, _mm256_setzero_si256())));
        n += appendKept(~mask & 0xFF, first, kept + n);
        first = _mm_add_epi16(first, eight);
        n += appendKept(~(mask >> 16) & 0xFF, first, kept + n);
        first = _mm_add_epi16(first, eight);
    }
    return n;
}

bool supportedAvx2()
{
    return hasCpuFeatures(cpuAvx2);
}

constexpr VectorUnit unit{trace, keep};

}  // namespace

const SweepKernel avx2Kernel{"avx2", SweepKernel::keptWrites, supportedAvx2, tracedSweepWith<unit>};

}  // namespace conicarr::detail

#endif
