// The features of a processor the vector units need, as bits: what
// cpu_probe.h finds and cpu_features.h keeps.
#pragma once

namespace conicarr::detail {

enum CpuFeature : unsigned {
    cpuSse41 = 1u << 0,   // SSE4.1
    cpuAvx2 = 1u << 1,    // AVX2 with the operating system's AVX state, and POPCNT
    cpuAvx512 = 1u << 2,  // AVX-512 F, BW and VL with the opmask and ZMM state, and POPCNT
};

}  // namespace conicarr::detail
