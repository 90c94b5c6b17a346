// The sweep kernel for processors with AVX2, chosen at run time. Each
// direction is traced into a buffer of cell indices before the one before it
// is stamped, so that the stamp can leave out every write that a later one is
// certain to overwrite: by the next sample, or by the same sample or the one
// before it in the next direction. The writes left keep the sweep's order,
// and the last write to each cell is among them, so the tables are the same;
// of 1.9 million writes about 68,000 remain. Three vector compares find them,
// sixteen samples at a time, which is what makes the split pay.
//
// The positions use the same IEEE operations as the portable kernel (a
// product and a sum rounded to double, truncation toward zero), so the cells
// are the same bit for bit.

#include "direction_sweep.h"

#include "exact_arithmetic.h"

#if defined(__x86_64__) || defined(__i386__)

#include <algorithm>
#include <immintrin.h>
#include <utility>

#define CONIC_AVX2 __attribute__((target("avx2")))

namespace conicarr {

namespace {

// ---- The ray buffer ---------------------------------------------------

// noCell, above every index, marks a slot without a sample.
constexpr CellIndex noCell = 0xFFFF;
static_assert(tableCells <= noCell);

// The cell index of each swept sample on the screen, in sample order, with
// noCell in every slot before the first and after the last: the padding lets
// a whole vector, and its neighbours one sample either side, be read.
constexpr int directionSlots = 1040;
static_assert(directionSlots >= vectorSlots + samplesPerDirection + 1 + vectorSlots);

struct DirectionCells {
    alignas(32) CellIndex slot[directionSlots];
    int count;  // samples on the screen: always a prefix of the series
};

// Sample k's cell is sampleCells(ray)[k] for k from firstSweptSample up;
// every other slot, [count] and [firstSweptSample - 1] among them, holds
// noCell.
CellIndex* sampleCells(DirectionCells& ray) { return ray.slot + vectorSlots; }
const CellIndex* sampleCells(const DirectionCells& ray) { return ray.slot + vectorSlots; }

// The empty ray, also the one after the last direction.
void clearDirection(DirectionCells& ray)
{
    std::fill(std::begin(ray.slot), std::end(ray.slot), noCell);
    ray.count = 0;
}

// The slots before firstSweptSample keep the noCell of clearDirection, as no
// trace writes them.
void finishDirection(DirectionCells& ray, int count)
{
    std::fill(sampleCells(ray) + count, std::end(ray.slot), noCell);
    ray.count = count;
}

// ---- Trace ------------------------------------------------------------

CONIC_AVX2 __m128i truncatedPositions(__m256d perUnit, __m256d radius, __m256d centre)
{
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(perUnit, radius), centre));
}

struct RayVectors {
    __m256d sine, cosine, column0, row0;
    __m256i rowCells;
};

// The cells of the eight samples from radius[0], as 32-bit indices.
CONIC_AVX2 __m256i eightCells(const RayVectors& v, const double* radius)
{
    const __m256d r0 = _mm256_loadu_pd(radius);
    const __m256d r1 = _mm256_loadu_pd(radius + 4);
    const __m256i x = _mm256_set_m128i(truncatedPositions(v.sine, r1, v.column0),
                                       truncatedPositions(v.sine, r0, v.column0));
    const __m256i y = _mm256_set_m128i(truncatedPositions(v.cosine, r1, v.row0),
                                       truncatedPositions(v.cosine, r0, v.row0));
    return _mm256_add_epi32(_mm256_mullo_epi32(y, v.rowCells), x);
}

CONIC_AVX2 void trace(Direction dir, DirectionCells& out)
{
    const int count = samplesOnScreen(dir);
    const double* radius = conicSampleSeries.radius.data();
    const RayVectors v{_mm256_set1_pd(dir.sine), _mm256_set1_pd(dir.cosine), _mm256_set1_pd(centreColumn),
                       _mm256_set1_pd(centreRow), _mm256_set1_epi32(screenColumns)};
    CellIndex* cells = sampleCells(out);

    int k = firstSweptSample;
    for (; k + 16 <= count; k += 16) {
        // Every index is below 64,000, so the unsigned narrowing is exact;
        // it packs within 128-bit lanes, and the permute restores the order.
        const __m256i packed = _mm256_packus_epi32(eightCells(v, radius + k), eightCells(v, radius + k + 8));
        _mm256_store_si256(reinterpret_cast<__m256i*>(cells + k), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    for (; k < count; ++k)
        cells[k] = sampleCellIndex(dir, radius[k]);
    finishDirection(out, count);
}

// ---- Stamp ------------------------------------------------------------

CONIC_AVX2 __m256i cellsAt(const CellIndex* cells)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
}

// Sixteen samples a step: a sample is written unless the next one, or the
// same one or the one before it in the next direction, lands in its cell.
// The noCell padding past the end of the ray matches itself, so no sample
// past the last is ever written.
CONIC_AVX2 void stamp(ConicTables& tables, const DirectionCells& ray, const DirectionCells& next,
                      std::uint8_t angleIndex)
{
    const std::uint8_t* depth = conicSampleSeries.depth.data();
    const CellIndex* cells = sampleCells(ray);
    const CellIndex* later = sampleCells(next);
    for (int k = firstSweptSample; k < ray.count; k += 16) {
        const __m256i cell = cellsAt(cells + k);
        const __m256i overwritten = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi16(cell, cellsAt(cells + k + 1)),
                            _mm256_cmpeq_epi16(cell, cellsAt(later + k))),
            _mm256_cmpeq_epi16(cell, cellsAt(later + k - 1)));
        // Two mask bits a sample; the even one stands for it.
        unsigned keep = ~static_cast<unsigned>(_mm256_movemask_epi8(overwritten)) & 0x55555555u;
        for (; keep != 0; keep &= keep - 1) {
            const int j = k + __builtin_ctz(keep) / 2;
            // Both loads before the byte stores, which may alias anything.
            const CellIndex c = cells[j];
            const std::uint8_t d = depth[j];
            tables.angle[c] = angleIndex;
            tables.depth[c] = d;
        }
    }
}

// ---- The sweep --------------------------------------------------------

CONIC_AVX2 void sweepAvx2(ConicTables& tables, const DirectionTable& directions, const DirectionDone& swept)
{
    DirectionCells buffers[2];
    DirectionCells* ray = &buffers[0];
    DirectionCells* next = &buffers[1];
    clearDirection(*ray);
    clearDirection(*next);
    trace(directions[0], *ray);
    for (int a = 0; a < directionCount; ++a) {
        if (a + 1 < directionCount)
            trace(directions[static_cast<std::size_t>(a) + 1], *next);
        else
            clearDirection(*next);
        stamp(tables, *ray, *next, angleIndexOf(a));
        reportDirection(swept, a);
        std::swap(ray, next);
    }
}

const SweepKernel avx2{"avx2", sweepAvx2};

}  // namespace

const SweepKernel* const avx2Kernel = &avx2;

}  // namespace conicarr

#else

namespace conicarr {
const SweepKernel* const avx2Kernel = nullptr;
}  // namespace conicarr

#endif
