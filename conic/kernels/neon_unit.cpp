// The NEON unit of the traced sweep (traced_sweep.h), for aarch64, where
// NEON is always there: the trace two doubles a vector, the skipping rule
// eight samples a compare. The positions use the same IEEE operations as
// the portable kernel (a product and a sum rounded to double, then
// truncation toward zero, which FCVTZS does), so the cells are the same.

#include "kernels/kernel_registry.h"

#if CONIC_BUILDS_NEON

#include <arm_neon.h>

#include "kernels/traced_sweep.h"

namespace conicarr::detail {

namespace {

// The columns or rows of the two samples at radius[0] and radius[1].
inline uint32x2_t twoPositions(float64x2_t perUnit, float64x2_t centre, const double* radius)
{
    const int64x2_t p = vcvtq_s64_f64(vaddq_f64(vmulq_f64(perUnit, vld1q_f64(radius)), centre));
    return vmovn_u64(vreinterpretq_u64_s64(p));
}

// The same for eight samples, narrowed to 16 bits: on the screen both are
// small and positive, so narrowing is exact; past it the lanes are replaced
// by noCell.
inline uint16x8_t eightPositions(float64x2_t perUnit, float64x2_t centre, const double* radius)
{
    const uint32x4_t low = vcombine_u32(twoPositions(perUnit, centre, radius),
                                        twoPositions(perUnit, centre, radius + 2));
    const uint32x4_t high = vcombine_u32(twoPositions(perUnit, centre, radius + 4),
                                         twoPositions(perUnit, centre, radius + 6));
    return vcombine_u16(vmovn_u32(low), vmovn_u32(high));
}

// The cells of the eight samples from radius[0]. A cell index is below
// 64,000, so y * 320 + x is exact in 16-bit lanes.
inline uint16x8_t eightCells(float64x2_t sine, float64x2_t cosine, const double* radius)
{
    const uint16x8_t x = eightPositions(sine, vdupq_n_f64(centreColumn), radius);
    const uint16x8_t y = eightPositions(cosine, vdupq_n_f64(centreRow), radius);
    return vmlaq_n_u16(x, y, screenColumns);
}

void trace(Direction dir, int count, RayCells& ray)
{
    const double* radius = conicSampleSeries.radius.data();
    const float64x2_t sine = vdupq_n_f64(dir.sine);
    const float64x2_t cosine = vdupq_n_f64(dir.cosine);
    CellIndex* cells = sampleCells(ray);
    int k = firstSweptSample;
    for (; k + 8 <= count; k += 8)
        vst1q_u16(cells + k, eightCells(sine, cosine, radius + k));
    if (k < count) {
        // The last vector whole, its lanes from count on set to noCell.
        static constexpr std::int16_t lanes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        const uint16x8_t past = vcgtq_s16(vld1q_s16(lanes), vdupq_n_s16(static_cast<std::int16_t>(count - k - 1)));
        vst1q_u16(cells + k, vbslq_u16(past, vdupq_n_u16(noCell), eightCells(sine, cosine, tracedRadii(k, 8))));
    }
}

// The noCell padding past the end of the ray matches itself, so no sample
// past the last is ever kept.
int keep(const RayCells& ray, const RayCells& next, SampleNumber* kept)
{
    const CellIndex* cells = sampleCells(ray);
    const CellIndex* later = sampleCells(next);
    static constexpr std::uint8_t laneBits[8] = {1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x8_t bits = vld1_u8(laneBits);
    int n = 0;
    for (int k = firstSweptSample; k < ray.count; k += 8) {
        const uint16x8_t cell = vld1q_u16(cells + k);
        const uint16x8_t overwritten = vorrq_u16(vorrq_u16(vceqq_u16(cell, vld1q_u16(cells + k + 1)),
                                                           vceqq_u16(cell, vld1q_u16(later + k))),
                                                 vceqq_u16(cell, vld1q_u16(later + k - 1)));
        // One bit a sample: the compare's bytes, narrowed, picked by weight.
        const unsigned mask = vaddv_u8(vand_u8(vmovn_u16(overwritten), bits));
        const unsigned keepMask = ~mask & 0xFF;
        const uint16x8_t lanes = vmovl_u8(vld1_u8(keptLanes.lane[keepMask]));
        vst1q_u16(kept + n, vaddq_u16(lanes, vdupq_n_u16(static_cast<std::uint16_t>(k))));
        n += keptLanes.count[keepMask];
    }
    return n;
}

bool supportedNeon()
{
    return true;
}

constexpr VectorUnit unit{trace, keep};

}  // namespace

const SweepKernel neonKernel{"neon", SweepKernel::keptWrites, supportedNeon, tracedSweepWith<unit>};

}  // namespace conicarr::detail

#endif
