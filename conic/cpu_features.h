// What the processor offers the vector units, found once and kept: from the
// C library where it already knows (glibc on x86), else from the library's
// own probe (cpu_probe.h). Two threads building at once may both ask, and
// both find the same. Where no unit needs asking for (NEON on aarch64 is
// always there), there is nothing to find: no feature.
#pragma once

#include "cpu_feature_bits.h"

namespace conicarr::detail {

// Whether the processor has every feature in features; found on the first
// call.
bool hasCpuFeatures(unsigned features);

}  // namespace conicarr::detail
