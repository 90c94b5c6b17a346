// conicarr_reference: the whole run, with the straightforward sweep.
#include "conic_generator.h"
#include "reference_sweep.h"

void buildConicTables(ConicTables& tables, const DirectionDone& progress)
{
    referenceSweep(tables, progress);
}
