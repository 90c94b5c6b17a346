// Building the conic array: 2048 directions around the screen centre, 1003
// samples along each, the last sample to reach a cell giving its values.
//
// The run's stand-ins in bench/ (the straightforward sweep and the program
// that computes nothing) replace buildConicTables at link time: each defines
// it in an object of its own, so the linker never takes conic_generator.o
// from the library. Nothing else may live in that object for this to hold.
#pragma once

#include <functional>

#include "conic_tables.h"

// Called with each direction, 0 to 2047 in order, once it is done; the
// call for 2047 comes after all the work, when the tables are finished.
using DirectionDone = std::function<void(int direction)>;

// Fills every cell of both tables, whatever they held before.
void buildConicTables(ConicTables& tables, const DirectionDone& progress = {});
