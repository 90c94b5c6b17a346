// conicarr_reference: the whole run, with the straightforward sweep.
#include <conicarr/conic_generator.h>
#include "reference_sweep.h"

namespace conicarr {

void buildConicTables(ConicTables& tables, const DirectionDone& progress)
{
    referenceSweep(tables, progress);
}

}  // namespace conicarr
