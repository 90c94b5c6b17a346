// The kernels a build holds and the choice among them: the portable one
// always, and each vector one where the compiler can build it for the
// target. A new kernel is a file of its own (on traced_sweep.h for a vector
// unit), a line here and a line in kernel_registry.cpp.
#pragma once

#include "kernels/sweep_kernel.h"
#include "vector_units.h"

namespace conicarr::detail {

// Plain C++ for any target: every write made, in sweep order.
extern const SweepKernel portableKernel;
#if CONIC_BUILDS_SSE41
extern const SweepKernel sse41Kernel;  // x86 processors with SSE4.1
#endif
#if CONIC_BUILDS_AVX2
extern const SweepKernel avx2Kernel;  // x86 processors with AVX2
#endif
#if CONIC_BUILDS_AVX512
extern const SweepKernel avx512Kernel;  // x86 processors with AVX-512 F, BW and VL
#endif
#if CONIC_BUILDS_NEON
extern const SweepKernel neonKernel;  // aarch64, where NEON is always there
#endif
#if CONIC_BUILDS_WASM_SIMD
extern const SweepKernel wasmSimdKernel;  // WebAssembly, its functions compiled for SIMD128
#endif

// Every kernel of this build, the portable one first, then by speed.
inline constexpr int builtKernelCount = 1 + CONIC_BUILDS_SSE41 + CONIC_BUILDS_AVX2 + CONIC_BUILDS_AVX512 +
                                        CONIC_BUILDS_NEON + CONIC_BUILDS_WASM_SIMD;
extern const SweepKernel* const builtKernels[builtKernelCount];

// The fastest kernel this processor supports, the last supported of
// builtKernels (unit_choice.h); buildConicTables uses it.
const SweepKernel& bestSweepKernel();

}  // namespace conicarr::detail
