// The NEON path, for aarch64, where NEON is always there: the vector paths'
// algorithm (vector_path.h) on NEON's operations, the spread a table lookup
// of 16 bytes a store. Its vectors are those of the SSE4.1 path, whose gain
// on x86 is the estimate of this one's.

#include "renderer/path_registry.h"

#if CONIC_RENDERS_NEON

#include <arm_neon.h>

#define CONIC_PATH_TARGET
#include "renderer/vector_path.h"

namespace conicarr::detail {

namespace {

struct NeonOps {
    using Vector = uint8x16_t;
    static Vector spreadPeriod(Vector period, Vector pick) { return vqtbl1q_u8(period, pick); }

    using Lane = uint16x8_t;
    // ((depth * rowsPerDepth + move) << 8) + ((angle * repeats + turn +
    // depth * twist) & 255) in 16-bit lanes, each multiply and add one step.
    template <bool shaped>
    static void texelIndices(const ViewLanes<NeonOps>& v, const std::uint8_t* angle, const std::uint8_t* depth,
                             std::uint16_t* index)
    {
        const uint16x8_t a = vmovl_u8(vld1_u8(angle));
        const uint16x8_t d = vmovl_u8(vld1_u8(depth));
        const uint16x8_t row = vshlq_n_u16(vmlaq_u16(v.move, d, v.rowsPerDepth), 8);
        uint16x8_t turned = vaddq_u16(a, v.turn);
        if constexpr (shaped)
            turned = vmlaq_u16(vmlaq_u16(v.turn, d, v.twist), a, v.repeats);
        vst1q_u16(index, vorrq_u16(row, vandq_u16(turned, vdupq_n_u16(255))));
    }

    static Vector shadesOf(const FrameSource& source, const std::uint8_t* depth)
    {
        const std::uint32_t* pair = source.shadePair;
        const std::uint32_t four[4] = {pair[depth[0]], pair[depth[1]], pair[depth[2]], pair[depth[3]]};
        return vreinterpretq_u8_u32(vld1q_u32(four));
    }
    // x / 255 as (x + (x >> 8) + 1) >> 8, exact for every x the fog makes
    // and never past 16 bits (tests/tunnel_renderer_test.cpp tries every
    // byte and shade through the path).
    static Vector divide255(Vector x)
    {
        const uint16x8_t h = vreinterpretq_u16_u8(x);
        return vreinterpretq_u8_u16(vshrq_n_u16(vaddq_u16(vsraq_n_u16(h, h, 8), vdupq_n_u16(1)), 8));
    }
};

}  // namespace

const TunnelPath neonPath = vectorPath<NeonOps>("neon", supportedEverywhere);

}  // namespace conicarr::detail

#endif
