// The sine and cosine of every direction, each taken once: the table every
// kernel and the inner cells read.
#pragma once

#include "geometry.h"
#include "vector_units.h"

namespace conicarr::detail {

// Direction a holds the sine and cosine of θ = (a * piApprox) * angleScale,
// from sineCosine, filled by the fastest fill this processor supports:
// every fill takes the same operations in each direction, and so gives the
// same bits.
DirectionTable makeDirectionTable();

// One way of filling the table.
struct DirectionFill {
    const char* name;
    bool (*supported)();  // whether this processor has what the fill needs
    void (*fill)(DirectionTable& directions);
};

// One direction at a time, on any processor; four at a time for processors
// with AVX2, built where the compiler can target it
// (CONIC_BUILDS_AVX2_DIRECTIONS).
void fillDirectionTable(DirectionTable& directions);
extern const DirectionFill oneAtATimeDirections;
#if CONIC_BUILDS_AVX2_DIRECTIONS
void fillDirectionTableAvx2(DirectionTable& directions);
extern const DirectionFill fourAtATimeDirections;
#endif

// Every fill of this build, one at a time first, then by speed, and the
// fastest this processor supports, the last supported (unit_choice.h).
inline constexpr int builtDirectionFillCount = 1 + CONIC_BUILDS_AVX2_DIRECTIONS;
extern const DirectionFill* const builtDirectionFills[builtDirectionFillCount];
const DirectionFill& bestDirectionFill();

}  // namespace conicarr::detail
