// conicarr_reference: the whole run, with the straightforward sweep.
#include "reference_sweep.h"

void buildConicTables(ConicTables& tables, ConsoleStream& console)
{
    referenceSweep(tables, console);
}
