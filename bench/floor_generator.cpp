// conicarr_floor: the whole run's console and file writes, and no sweep. The
// file it saves holds zeros.
#include <conicarr/conic_generator.h>

namespace conicarr {

void buildConicTables(ConicTables&, const DirectionDone& progress)
{
    for (int a = 0; a < 2048; ++a)
        reportDirection(progress, a);
}

}  // namespace conicarr
