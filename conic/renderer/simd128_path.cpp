// The WebAssembly SIMD128 path: the vector paths' algorithm (vector_path.h)
// on SIMD128's operations, its functions alone compiled for SIMD128 as the
// library's SIMD128 unit is, the spread a byte swizzle of 16 bytes a store.

#include "renderer/path_registry.h"

#if CONIC_RENDERS_SIMD128

#include <wasm_simd128.h>

#define CONIC_PATH_TARGET CONIC_TARGET_SIMD128
#include "renderer/vector_path.h"

namespace conicarr::detail {

namespace {

struct Simd128Ops {
    using Vector = v128_t;
    using Lane = v128_t;
    // The row's start, (depth * rowsPerDepth + move) << 8, or'd with
    // (angle * repeats + turn + depth * twist) & 255, eight cells at once.
    template <bool shaped>
    CONIC_TARGET_SIMD128 static void texelIndices(const ViewLanes<Simd128Ops>& v, const std::uint8_t* angle,
                                                  const std::uint8_t* depth, std::uint16_t* index)
    {
        const v128_t d = wasm_u16x8_load8x8(depth);
        const v128_t rows = wasm_i16x8_add(wasm_i16x8_mul(d, v.rowsPerDepth), v.move);
        v128_t columns = wasm_u16x8_load8x8(angle);
        if constexpr (shaped)
            columns = wasm_i16x8_add(wasm_i16x8_mul(columns, v.repeats), wasm_i16x8_mul(d, v.twist));
        columns = wasm_i16x8_add(columns, v.turn);
        wasm_v128_store(index, wasm_v128_or(wasm_i16x8_shl(rows, 8), wasm_v128_and(columns, wasm_i16x8_splat(255))));
    }

    // A swizzle of the period by the plan's pick.
    CONIC_TARGET_SIMD128 static Vector spreadPeriod(Vector period, Vector pick)
    {
        return wasm_i8x16_swizzle(period, pick);
    }

    CONIC_TARGET_SIMD128 static Vector shadesOf(const FrameSource& source, const std::uint8_t* depth)
    {
        const std::uint32_t* pair = source.shadePair;
        return wasm_u32x4_make(pair[depth[0]], pair[depth[1]], pair[depth[2]], pair[depth[3]]);
    }
    // x / 255: with no high half of a 16-bit product in SIMD128, as NEON
    // divides, (x + (x >> 8) + 1) >> 8.
    CONIC_TARGET_SIMD128 static Vector divide255(Vector x)
    {
        return wasm_u16x8_shr(wasm_i16x8_add(wasm_i16x8_add(x, wasm_u16x8_shr(x, 8)), wasm_i16x8_splat(1)), 8);
    }
};

}  // namespace

// A module built with the unit loads only where the engine runs SIMD128.
const TunnelPath simd128Path = vectorPath<Simd128Ops>("simd128", supportedEverywhere);

}  // namespace conicarr::detail

#endif
