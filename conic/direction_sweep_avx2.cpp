// The sweep kernel for processors with AVX2, chosen at run time: eight
// samples a step, with the same IEEE operations as the portable kernel (a
// product and a sum rounded to double, truncation toward zero), so the cells
// are the same bit for bit.

#include "direction_sweep.h"

#if defined(__x86_64__) || defined(__i386__)

#include <algorithm>
#include <immintrin.h>

#define CONIC_AVX2 __attribute__((target("avx2")))

namespace {

CONIC_AVX2 __m128i truncatedPositions(__m256d perUnit, __m256d radius, __m256d centre)
{
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(perUnit, radius), centre));
}

CONIC_AVX2 void traceAvx2(Direction dir, DirectionCells& out)
{
    const int count = samplesOnScreen(dir);
    const double* radius = conicSampleSeries.radius.data();
    const __m256d sine = _mm256_set1_pd(dir.sine);
    const __m256d cosine = _mm256_set1_pd(dir.cosine);
    const __m256d column0 = _mm256_set1_pd(centreColumn);
    const __m256d row0 = _mm256_set1_pd(centreRow);
    const __m256i rowCells = _mm256_set1_epi32(screenColumns);
    std::int32_t* cells = sampleCells(out);

    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256d r0 = _mm256_loadu_pd(radius + k);
        const __m256d r1 = _mm256_loadu_pd(radius + k + 4);
        const __m256i x = _mm256_set_m128i(truncatedPositions(sine, r1, column0),
                                           truncatedPositions(sine, r0, column0));
        const __m256i y = _mm256_set_m128i(truncatedPositions(cosine, r1, row0),
                                           truncatedPositions(cosine, r0, row0));
        const __m256i cell = _mm256_add_epi32(_mm256_mullo_epi32(y, rowCells), x);
        _mm256_store_si256(reinterpret_cast<__m256i*>(cells + k), cell);
    }
    for (; k < count; ++k) {
        const Cell c = sampleCell(dir, radius[k]);
        cells[k] = static_cast<std::int32_t>(cellIndex(c.x, c.y));
    }
    finishDirection(out, count);
}

// Eight samples a step: a sample is written unless the next one, or the
// same one or the one before it in the next direction, lands in its cell.
// The -1 padding past the end of the ray matches itself, so no sample past
// the last is ever written.
CONIC_AVX2 __m256i cellsAt(const std::int32_t* cells)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
}

CONIC_AVX2 void stampAvx2(ConicTables& tables, const DirectionCells& ray, const DirectionCells& next,
                          std::uint8_t angleIndex)
{
    const std::uint8_t* depth = conicSampleSeries.depth.data();
    const std::int32_t* cells = sampleCells(ray);
    const std::int32_t* later = sampleCells(next);
    for (int k = 0; k < ray.count; k += 8) {
        const __m256i cell = cellsAt(cells + k);
        const __m256i overwritten = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi32(cell, cellsAt(cells + k + 1)),
                            _mm256_cmpeq_epi32(cell, cellsAt(later + k))),
            _mm256_cmpeq_epi32(cell, cellsAt(later + k - 1)));
        unsigned keep = ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(overwritten))) & 0xFFu;
        for (; keep != 0; keep &= keep - 1) {
            const int j = k + __builtin_ctz(keep);
            const std::int32_t c = cells[j];
            tables.angle[c] = angleIndex;
            tables.depth[c] = depth[j];
        }
    }
}

const SweepKernel avx2{"avx2", traceAvx2, stampAvx2};

}  // namespace

const SweepKernel* const avx2Kernel = &avx2;

#else

const SweepKernel* const avx2Kernel = nullptr;

#endif
