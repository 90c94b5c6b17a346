// The sine and cosine of every direction, each taken once: the table every
// kernel and the inner cells read.
#pragma once

#include "geometry.h"
#include "vector_units.h"

namespace conicarr::detail {

// Direction a holds the sine and cosine of θ = (a * piApprox) * angleScale,
// from sineCosine; four at a time where the processor has AVX2, with the
// same operations in each lane and so the same bits.
DirectionTable makeDirectionTable();

// The two ways to fill it: one direction at a time on any processor, and
// four at a time for processors with AVX2 only, built where the compiler
// can target it (CONIC_BUILDS_AVX2_DIRECTIONS).
void fillDirectionTable(DirectionTable& directions);
#if CONIC_BUILDS_AVX2_DIRECTIONS
void fillDirectionTableAvx2(DirectionTable& directions);
#endif

}  // namespace conicarr::detail
