// The renderer paths a build holds and the choice among them: the scalar
// one always, and each vector one where the compiler can build it for the
// target. A new path is a file of its own, a line here and a line in
// path_registry.cpp.
#pragma once

#include "renderer/tunnel_path.h"
#include "vector_units.h"

namespace conicarr::detail {

// Plain C++ for any target: the rule of each pixel form as it is written.
extern const TunnelPath scalarPath;
#if CONIC_RENDERS_SSE41
extern const TunnelPath sse41Path;  // x86 processors with SSE4.1
#endif
#if CONIC_RENDERS_AVX2
extern const TunnelPath avx2Path;  // x86 processors with AVX2
#endif
#if CONIC_RENDERS_AVX512
extern const TunnelPath avx512Path;  // x86 processors with AVX-512 F, BW and VL
#endif
#if CONIC_RENDERS_NEON
extern const TunnelPath neonPath;  // aarch64, where NEON is always there
#endif
#if CONIC_RENDERS_SIMD128
extern const TunnelPath simd128Path;  // WebAssembly, its functions compiled for SIMD128
#endif

// Every path of this build, the scalar one first, then by speed.
inline constexpr int builtPathCount = 1 + CONIC_RENDERS_SSE41 + CONIC_RENDERS_AVX2 + CONIC_RENDERS_AVX512 +
                                      CONIC_RENDERS_NEON + CONIC_RENDERS_SIMD128;
extern const TunnelPath* const builtPaths[builtPathCount];

// The fastest path this processor supports; drawTunnel uses it.
const TunnelPath& bestTunnelPath();

}  // namespace conicarr::detail
