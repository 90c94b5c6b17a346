/*
 * Picks the drawing path by asking each vector path for processor support, last entry first.
 */
#include "renderer/path_registry.h"

namespace conicarr::detail {

// Fewer entries than builtPathCount would leave null pointers at the end, where the search starts.
const TunnelPath* const builtPaths[builtPathCount] = {
    &scalarPath,
#if CONIC_RENDERS_SSE41
    &sse41Path,
#endif
#if CONIC_RENDERS_AVX2
    &avx2Path,
#endif
#if CONIC_RENDERS_NEON
    &neonPath,
#endif
#if CONIC_RENDERS_SIMD128
    &simd128Path,
#endif
};

const TunnelPath& bestTunnelPath()
{
    // Stops before index 0, the fallback, so a scalar-only build skips the loop.
    for (int i = builtPathCount - 1; i > 0; --i)
        if (builtPaths[i]->supported())
            return *builtPaths[i];
    return scalarPath;
}

}  // namespace conicarr::detail
