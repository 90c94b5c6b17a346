// What the processor offers the vector code, asked of the processor itself:
// on x86 cpuid leaves 0, 1 and 7 and xgetbv, no more, since in a virtual
// machine each of those instructions traps to the host. The answer is
// probed once and kept, so two threads building at once may both probe,
// and both find the same. Elsewhere there is nothing to ask: no feature.
#pragma once

namespace conicarr::detail {

enum CpuFeature : unsigned {
    cpuSse41 = 1u << 0,  // SSE4.1
    cpuAvx2 = 1u << 1,   // AVX2 with the operating system's AVX state, and POPCNT
};

// The probe itself, uncached: the features this processor has, as bits.
unsigned probeCpuFeatures();

// Whether the processor has every feature in features; probed on the first
// call.
bool hasCpuFeatures(unsigned features);

}  // namespace conicarr::detail
