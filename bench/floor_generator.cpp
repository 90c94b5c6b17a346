// conicarr_floor: the whole run's console and file writes, and no sweep. The
// file it saves holds zeros.
#include "conic_generator.h"

void buildConicTables(ConicTables&, const DirectionDone& progress)
{
    for (int a = 0; a < 2048; ++a)
        reportDirection(progress, a);
}
