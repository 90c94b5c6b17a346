// How a build splits the work between the sweep kernels and the inner
// cells. The definition is the whole sweep; this is only the plan.
#pragma once

#include "geometry.h"

namespace conicarr::detail {

// Samples nearer the centre than innerRadius are left to the inner cells,
// whose final values are set directly: every cell those samples can reach
// is an inner cell. The kernels start at a whole vector of samples below
// the first one at that radius, so that a vector kernel's stores stay
// aligned; the cells of the few samples they stamp inside innerRadius are
// set again with the inner cells. Every direction has more samples on the
// screen than within innerRadius, since the screen reaches 100 from the
// centre.
inline constexpr double innerRadius = 30.0;
inline constexpr int vectorSlots = 16;
constexpr int firstOuterSample(double radius)
{
    int k = 0;
    while (k < samplesPerDirection && conicSampleSeries.radius[k] < radius)
        ++k;
    return k;
}
inline constexpr int firstSweptSample = firstOuterSample(innerRadius) / vectorSlots * vectorSlots;

static_assert(firstSweptSample > 0 && firstSweptSample % vectorSlots == 0);

}  // namespace conicarr::detail
