// The WebAssembly SIMD128 unit of the traced sweep (traced_sweep.h), its
// functions compiled for SIMD128 (a module holding them loads only in an
// engine that has it): the
// trace two doubles a vector, the skipping rule eight samples a compare.
// The positions use the same IEEE operations as the portable kernel (a
// product and a sum rounded to double, then truncation toward zero, which
// i32x4.trunc_sat_f64x2_s_zero does for every position a sample on the
// screen can have), so the cells are the same.

#include "kernels/kernel_registry.h"

#if CONIC_BUILDS_WASM_SIMD

#include <wasm_simd128.h>

#include "kernels/traced_sweep.h"

namespace conicarr::detail {

namespace {

// The columns or rows of the four samples at radius[0] to radius[3], as
// 32-bit integers.
CONIC_TARGET_SIMD128 inline v128_t fourPositions(v128_t perUnit, v128_t centre, const double* radius)
{
    const v128_t low = wasm_i32x4_trunc_sat_f64x2_zero(
        wasm_f64x2_add(wasm_f64x2_mul(perUnit, wasm_v128_load(radius)), centre));
    const v128_t high = wasm_i32x4_trunc_sat_f64x2_zero(
        wasm_f64x2_add(wasm_f64x2_mul(perUnit, wasm_v128_load(radius + 2)), centre));
    return wasm_i32x4_shuffle(low, high, 0, 1, 4, 5);
}

// The cells of the eight samples from radius[0], in 16-bit lanes: on the
// screen a position is small and positive, so narrowing is exact and
// y * 320 + x, below 64,000, fits; past it the lanes are replaced by noCell.
CONIC_TARGET_SIMD128 inline v128_t eightCells(v128_t sine, v128_t cosine, const double* radius)
{
    const v128_t column = wasm_f64x2_splat(centreColumn);
    const v128_t row = wasm_f64x2_splat(centreRow);
    const v128_t x = wasm_u16x8_narrow_i32x4(fourPositions(sine, column, radius),
                                             fourPositions(sine, column, radius + 4));
    const v128_t y = wasm_u16x8_narrow_i32x4(fourPositions(cosine, row, radius),
                                             fourPositions(cosine, row, radius + 4));
    return wasm_i16x8_add(x, wasm_i16x8_mul(y, wasm_i16x8_splat(screenColumns)));
}

CONIC_TARGET_SIMD128 void trace(Direction dir, int count, RayCells& ray)
{
    const double* radius = conicSampleSeries.radius.data();
    const v128_t sine = wasm_f64x2_splat(dir.sine);
    const v128_t cosine = wasm_f64x2_splat(dir.cosine);
    CellIndex* cells = sampleCells(ray);
    int k = firstSweptSample;
    for (; k + 8 <= count; k += 8)
        wasm_v128_store(cells + k, eightCells(sine, cosine, radius + k));
    if (k < count) {
        // The last vector whole, its lanes from count on set to noCell.
        const v128_t lanes = wasm_i16x8_make(0, 1, 2, 3, 4, 5, 6, 7);
        const v128_t past = wasm_i16x8_gt(lanes, wasm_i16x8_splat(static_cast<std::int16_t>(count - k - 1)));
        wasm_v128_store(cells + k, wasm_v128_bitselect(wasm_i16x8_splat(static_cast<std::int16_t>(noCell)),
                                                       eightCells(sine, cosine, tracedRadii(k, 8)), past));
    }
}

// The noCell padding past the end of the ray matches itself, so no sample
// past the last is ever kept.
CONIC_TARGET_SIMD128 int keep(const RayCells& ray, const RayCells& next, SampleNumber* kept)
{
    const CellIndex* cells = sampleCells(ray);
    const CellIndex* later = sampleCells(next);
    int n = 0;
    for (int k = firstSweptSample; k < ray.count; k += 8) {
        const v128_t cell = wasm_v128_load(cells + k);
        const v128_t overwritten = wasm_v128_or(wasm_v128_or(wasm_i16x8_eq(cell, wasm_v128_load(cells + k + 1)),
                                                             wasm_i16x8_eq(cell, wasm_v128_load(later + k))),
                                                wasm_i16x8_eq(cell, wasm_v128_load(later + k - 1)));
        const unsigned keepMask = ~wasm_i16x8_bitmask(overwritten) & 0xFFu;
        const v128_t lanes = wasm_u16x8_load8x8(keptLanes.lane[keepMask]);
        wasm_v128_store(kept + n, wasm_i16x8_add(lanes, wasm_i16x8_splat(static_cast<std::int16_t>(k))));
        n += keptLanes.count[keepMask];
    }
    return n;
}

// A module built with SIMD instructions does not load where they are not.
bool supportedWasmSimd()
{
    return true;
}

constexpr VectorUnit unit{trace, keep};

}  // namespace

const SweepKernel wasmSimdKernel{"wasm-simd128", SweepKernel::keptWrites, supportedWasmSimd, tracedSweepWith<unit>};

}  // namespace conicarr::detail

#endif
