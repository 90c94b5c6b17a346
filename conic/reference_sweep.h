// The straightforward sweep: the conic array's executable definition, step
// for step as the tables are defined. Sine and cosine once per direction;
// radius, depth and the bounds test stepped per sample; every write made.
// buildConicTables must equal it cell for cell; the tests hold it to that.
#pragma once

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>

namespace conicarr {

void referenceSweep(ConicTables& tables, const DirectionDone& progress = {});

}  // namespace conicarr
