// The SSE4.1 unit of the traced sweep (traced_sweep.h), for x86 processors
// without AVX2: the trace two doubles a vector, the skipping rule eight
// samples a compare, as NEON holds them, which makes this also the measure
// of what a 128-bit unit earns. The positions use the same IEEE operations
// as the portable kernel (a product and a sum rounded to double, truncation
// toward zero), so the cells are the same bit for bit.

#include "kernels/kernel_registry.h"

#if CONIC_BUILDS_SSE41

#include <immintrin.h>

#include "cpu_features.h"
#include "kernels/traced_sweep.h"

namespace conicarr::detail {

namespace {

// The columns or rows of the four samples from radius[0], as 32-bit
// integers, and of the eight from radius[0] as 16-bit integers in sample
// order. Every position on the screen, and every one the padding past its
// edge can give (within 200 of the centre), is far inside the 16-bit range,
// so the signed narrowing is exact.
CONIC_TARGET_SSE41 __m128i fourPositions(__m128d perUnit, __m128d centre, const double* radius)
{
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(perUnit, _mm_loadu_pd(radius)), centre)),
                              _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(perUnit, _mm_loadu_pd(radius + 2)), centre)));
}
CONIC_TARGET_SSE41 __m128i eightPositions(__m128d perUnit, __m128d centre, const double* radius)
{
    return _mm_packs_epi32(fourPositions(perUnit, centre, radius), fourPositions(perUnit, centre, radius + 4));
}

// The cells of the eight samples from radius[0]. A cell index is below
// 64,000, so y * 320 + x is exact in 16-bit lanes, as the low half of the
// product and a sum that cannot wrap on the screen.
CONIC_TARGET_SSE41 __m128i eightCells(__m128d sine, __m128d cosine, const double* radius)
{
    const __m128i x = eightPositions(sine, _mm_set1_pd(centreColumn), radius);
    const __m128i y = eightPositions(cosine, _mm_set1_pd(centreRow), radius);
    return _mm_add_epi16(_mm_mullo_epi16(y, _mm_set1_epi16(screenColumns)), x);
}

CONIC_TARGET_SSE41 void trace(Direction dir, int count, RayCells& ray)
{
    const double* radius = conicSampleSeries.radius.data();
    const __m128d sine = _mm_set1_pd(dir.sine);
    const __m128d cosine = _mm_set1_pd(dir.cosine);
    CellIndex* cells = sampleCells(ray);
    int k = firstSweptSample;
    for (; k + 8 <= count; k += 8)
        _mm_store_si128(reinterpret_cast<__m128i*>(cells + k), eightCells(sine, cosine, radius + k));
    if (k < count) {
        // The last vector whole, its lanes from count on set to noCell.
        const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        const __m128i past = _mm_cmpgt_epi16(lane, _mm_set1_epi16(static_cast<short>(count - k - 1)));
        _mm_store_si128(reinterpret_cast<__m128i*>(cells + k),
                        _mm_blendv_epi8(eightCells(sine, cosine, tracedRadii(k, 8)),
                                        _mm_set1_epi16(static_cast<short>(noCell)), past));
    }
}

CONIC_TARGET_SSE41 __m128i cellsAt(const CellIndex* cells)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
}

// The noCell padding past the end of the ray matches itself, so no sample
// past the last is ever kept.
CONIC_TARGET_SSE41 int keep(const RayCells& ray, const RayCells& next, SampleNumber* kept)
{
    const CellIndex* cells = sampleCells(ray);
    const CellIndex* later = sampleCells(next);
    int n = 0;
    for (int k = firstSweptSample; k < ray.count; k += 8) {
        const __m128i cell = cellsAt(cells + k);
        const __m128i overwritten = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(cell, cellsAt(cells + k + 1)),
                                                              _mm_cmpeq_epi16(cell, cellsAt(later + k))),
                                                 _mm_cmpeq_epi16(cell, cellsAt(later + k - 1)));
        // One byte a sample, then one bit.
        const unsigned keepMask = ~static_cast<unsigned>(
                                      _mm_movemask_epi8(_mm_packs_epi16(overwritten, _mm_setzero_si128()))) &
                                  0xFF;
        const __m128i lanes = _mm_cvtepu8_epi16(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(keptLanes.lane[keepMask])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(kept + n),
                         _mm_add_epi16(lanes, _mm_set1_epi16(static_cast<short>(k))));
        n += keptLanes.count[keepMask];
    }
    return n;
}

bool supportedSse41()
{
    return hasCpuFeatures(cpuSse41);
}

constexpr VectorUnit unit{trace, keep};

}  // namespace

const SweepKernel sse41Kernel{"sse4.1", SweepKernel::keptWrites, supportedSse41, tracedSweepWith<unit>};

}  // namespace conicarr::detail

#endif
