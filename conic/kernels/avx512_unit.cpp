// The AVX-512 unit of the traced sweep (traced_sweep.h), for x86 processors
// with AVX-512 F, BW and VL whose operating system saves the opmask and ZMM
// state: the trace sixteen samples a step in 8-double vectors, the skipping
// rule thirty-two samples a compare into a mask, and the kept samples'
// numbers compressed into place, sixteen at a time. The positions use the
// same IEEE operations as the portable kernel (a product and a sum rounded
// to double, truncation toward zero), so the cells are the same bit for bit.

#include "kernels/kernel_registry.h"

#if CONIC_BUILDS_AVX512

#include <immintrin.h>

#include "cpu_features.h"
#include "kernels/traced_sweep.h"

namespace conicarr::detail {

namespace {

static_assert(widestVector >= 32, "a whole vector of 32 samples is read and written past the last");

// The columns or rows of the eight samples from radius[0], as 32-bit
// integers: the zero-masked conversion, whose result is the plain one's
// (GCC 12 warns that the plain form's undefined start value may be used).
CONIC_TARGET_AVX512 __m256i eightPositions(__m512d perUnit, __m512d centre, const double* radius)
{
    return _mm512_maskz_cvttpd_epi32(0xFF, _mm512_add_pd(_mm512_mul_pd(perUnit, _mm512_loadu_pd(radius)), centre));
}

// The same for sixteen samples, as 16-bit integers in sample order. Every
// position on the screen, and every one the padding past its edge can give
// (within 200 of the centre), is far inside the 16-bit range, so the
// signed narrowing is exact; it packs within 128-bit lanes, and the
// permutation puts the four quarters back in order.
CONIC_TARGET_AVX512 __m256i sixteenPositions(__m512d perUnit, __m512d centre, const double* radius)
{
    const __m256i packed = _mm256_packs_epi32(eightPositions(perUnit, centre, radius),
                                              eightPositions(perUnit, centre, radius + 8));
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

struct RayVectors {
    __m512d sine, cosine, column0, row0;
};

// The cells of the sixteen samples from radius[0]: below 64,000, so
// y * 320 + x is exact in 16-bit lanes.
CONIC_TARGET_AVX512 __m256i sixteenCells(const RayVectors& v, const double* radius)
{
    const __m256i x = sixteenPositions(v.sine, v.column0, radius);
    const __m256i y = sixteenPositions(v.cosine, v.row0, radius);
    return _mm256_add_epi16(_mm256_mullo_epi16(y, _mm256_set1_epi16(screenColumns)), x);
}

CONIC_TARGET_AVX512 void trace(Direction dir, int count, RayCells& ray)
{
    const double* radius = conicSampleSeries.radius.data();
    const RayVectors v{_mm512_set1_pd(dir.sine), _mm512_set1_pd(dir.cosine), _mm512_set1_pd(centreColumn),
                       _mm512_set1_pd(centreRow)};
    CellIndex* cells = sampleCells(ray);
    int k = firstSweptSample;
    for (; k + 16 <= count; k += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + k), sixteenCells(v, radius + k));
    if (k < count) {
        // The last vector whole, its lanes from count on set to noCell.
        const auto live = static_cast<__mmask16>((1u << (count - k)) - 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + k),
                            _mm256_mask_blend_epi16(live, _mm256_set1_epi16(static_cast<short>(noCell)),
                                                    sixteenCells(v, tracedRadii(k, 16))));
    }
}

// Appends the kept ones among the sixteen samples numbered from first, whose
// mask is keep: their numbers compressed to the front, narrowed (zero-masked,
// as above), stored.
CONIC_TARGET_AVX512 int appendKept(__mmask16 keep, __m512i numbers, SampleNumber* kept)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(kept),
                        _mm512_maskz_cvtepi32_epi16(0xFFFF, _mm512_maskz_compress_epi32(keep, numbers)));
    return __builtin_popcount(keep);
}

// The noCell padding past the end of the ray matches itself, so no sample
// past the last is ever kept.
CONIC_TARGET_AVX512 int keep(const RayCells& ray, const RayCells& next, SampleNumber* kept)
{
    const CellIndex* cells = sampleCells(ray);
    const CellIndex* later = sampleCells(next);
    int n = 0;
    const __m512i sixteen = _mm512_set1_epi32(16);
    __m512i numbers = _mm512_add_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                       _mm512_set1_epi32(firstSweptSample));
    for (int k = firstSweptSample; k < ray.count; k += 32) {
        const __m512i cell = _mm512_loadu_si512(cells + k);
        const __mmask32 overwritten = _mm512_cmpeq_epi16_mask(cell, _mm512_loadu_si512(cells + k + 1)) |
                                      _mm512_cmpeq_epi16_mask(cell, _mm512_loadu_si512(later + k)) |
                                      _mm512_cmpeq_epi16_mask(cell, _mm512_loadu_si512(later + k - 1));
        const unsigned keepMask = ~static_cast<unsigned>(overwritten);
        n += appendKept(static_cast<__mmask16>(keepMask), numbers, kept + n);
        numbers = _mm512_add_epi32(numbers, sixteen);
        n += appendKept(static_cast<__mmask16>(keepMask >> 16), numbers, kept + n);
        numbers = _mm512_add_epi32(numbers, sixteen);
    }
    return n;
}

bool supportedAvx512()
{
    return hasCpuFeatures(cpuAvx512);
}

constexpr VectorUnit unit{trace, keep};

}  // namespace

const SweepKernel avx512Kernel{"avx512", SweepKernel::keptWrites, supportedAvx512, tracedSweepWith<unit>};

}  // namespace conicarr::detail

#endif
