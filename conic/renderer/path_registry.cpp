/*
 * Gathers the compiled-in paths into one table and picks from it.
 */
#include "renderer/path_registry.h"

#include "unit_choice.h"

namespace conicarr::detail {

// Each entry needs its term in builtPathCount: too few entries would leave null pointers at the
// end.
const TunnelPath* const builtPaths[builtPathCount] = {
    &scalarPath,
#if CONIC_RENDERS_SSE41
    &sse41Path,
#endif
#if CONIC_RENDERS_AVX2
    &avx2Path,
#endif
#if CONIC_RENDERS_AVX512
    &avx512Path,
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
    return lastSupported(builtPaths);
}

}  // namespace conicarr::detail
