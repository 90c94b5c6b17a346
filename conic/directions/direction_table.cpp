#include "directions/direction_table.h"

#include "cpu_features.h"
#include "directions/sine_cosine.h"

namespace conicarr::detail {

void fillDirectionTable(DirectionTable& directions)
{
    // The angle step is single precision, θ double, as the sweep defines them.
    for (float a = 0.0f; a < 2048.0f; a = a + 1.0f) {
        const SineCosine sc = sineCosine((static_cast<double>(a) * piApprox) * angleScale);
        directions[static_cast<std::size_t>(a)] = Direction{sc.sine, sc.cosine};
    }
}

DirectionTable makeDirectionTable()
{
    DirectionTable directions;
#if CONIC_BUILDS_AVX2_DIRECTIONS
    if (hasCpuFeatures(cpuAvx2)) {
        fillDirectionTableAvx2(directions);
        return directions;
    }
#endif
    fillDirectionTable(directions);
    return directions;
}

}  // namespace conicarr::detail
