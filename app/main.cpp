// conicarr: builds the conic array and saves it to "conicarr.arr" in the
// current directory, reporting progress on standard output.

#include <conicarr/conic_generator.h>

#include "conicarr_run.h"

int main()
{
    return runConicarr(conicarr::buildConicTables);
}
