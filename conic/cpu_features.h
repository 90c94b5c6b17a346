// What the processor offers the vector units, found once and kept: from the
// C library where it already knows (glibc on x86), else from the library's
// own probe (cpu_probe.h). Two threads building at once may both ask, and
// both find the same. Where no unit needs asking for (NEON on aarch64 is
// always there), there is nothing to find: no feature.
#pragma once

namespace conicarr::detail {

enum CpuFeature : unsigned {
    cpuSse41 = 1u << 0,   // SSE4.1
    cpuAvx2 = 1u << 1,    // AVX2 with the operating system's AVX state, and POPCNT
    cpuAvx512 = 1u << 2,  // AVX-512 F, BW and VL with the opmask and ZMM state, and POPCNT
};

// Whether the processor has every feature in features; found on the first
// call.
bool hasCpuFeatures(unsigned features);

}  // namespace conicarr::detail
