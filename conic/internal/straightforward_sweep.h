// The straightforward sweep: the conic array's executable definition, step
// for step as the tables are defined. Sine and cosine from the C library
// once per direction; radius, depth and the bounds test stepped per sample;
// every write made. buildConicTables must equal it cell for cell; the
// differential check holds it to that. Not part of the shipped library.
#pragma once

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>

namespace conicarr::detail {

void straightforwardSweep(ConicTables& tables, const DirectionDone& progress = {});

}  // namespace conicarr::detail
