/*
 * Lists the compiled-in kernels in rank order and picks one at run time.
 */
#include "kernels/kernel_registry.h"

#include "unit_choice.h"

namespace conicarr::detail {

// A builtKernelCount above the number of entries would leave null pointers at the end.
const SweepKernel* const builtKernels[builtKernelCount] = {
    &portableKernel,
#if CONIC_BUILDS_SSE41
    &sse41Kernel,
#endif
#if CONIC_BUILDS_AVX2
    &avx2Kernel,
#endif
#if CONIC_BUILDS_AVX512
    &avx512Kernel,
#endif
#if CONIC_BUILDS_NEON
    &neonKernel,
#endif
#if CONIC_BUILDS_WASM_SIMD
    &wasmSimdKernel,
#endif
};

const SweepKernel& bestSweepKernel()
{
    // At least one entry always qualifies: portableKernel's supported() returns true.
    return lastSupported(builtKernels);
}

}  // namespace conicarr::detail
