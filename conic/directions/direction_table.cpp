/*
 * Builds the table of sines and cosines by direction: makeDirectionTable has bestDirectionFill
 * choose a fill at run time, then runs it over a new table.
 */
#include "directions/direction_table.h"

#include "directions/sine_cosine.h"
#include "unit_choice.h"

namespace conicarr::detail {

void fillDirectionTable(DirectionTable& directions)
{
    // The angle step is single precision, θ double, as the sweep defines them.
    for (float a = 0.0f; a < static_cast<float>(directionCount); a = a + 1.0f) {
        // The AVX2 fill multiplies in this same order, so both round alike; direction 1024 gives
        // exactly piApprox, as angleScale is a power of two.
        const SineCosine sc = sineCosine((static_cast<double>(a) * piApprox) * angleScale);
        directions[static_cast<std::size_t>(a)] = Direction{sc.sine, sc.cosine};
    }
}

const DirectionFill oneAtATimeDirections{"one at a time", [] { return true; }, fillDirectionTable};

const DirectionFill* const builtDirectionFills[builtDirectionFillCount] = {
    &oneAtATimeDirections,
#if CONIC_BUILDS_AVX2_DIRECTIONS
    &fourAtATimeDirections,
#endif
};

const DirectionFill& bestDirectionFill()
{
    // There is always one to find, since oneAtATimeDirections reports itself supported on any
    // processor.
    return lastSupported(builtDirectionFills);
}

DirectionTable makeDirectionTable()
{
    // Starts uninitialised, so a fill must write every direction.
    DirectionTable directions;
    bestDirectionFill().fill(directions);
    return directions;
}

}  // namespace conicarr::detail
