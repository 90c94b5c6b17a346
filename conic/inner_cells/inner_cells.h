// The inner cells, nearer the centre than innerRadius: set directly to the
// values the whole sweep leaves there, rather than swept. Each is found by
// searching its candidates (inner_cells.cpp), one cell at a time on any
// processor, or with the search's first step four cells at a time where
// AVX2 runs. Both set the same values.
#pragma once

#include <conicarr/conic_tables.h>
#include "geometry.h"
#include "vector_units.h"

namespace conicarr::detail {

enum class InnerCellSolver { oneAtATime, fourAtATime };

// Whether this processor has what the solver needs, and the fastest one it
// has.
bool solverSupported(InnerCellSolver solver);
InnerCellSolver bestInnerCellSolver();

// True when the nearest point of the cell at column x, row y lies within
// radius of the centre.
bool isInnerCell(int x, int y, double radius);

// Sets every inner cell for radius, and no other, to the values the whole
// sweep leaves there.
void stampInnerCells(ConicTables& tables, const DirectionTable& directions, double radius, InnerCellSolver solver);

}  // namespace conicarr::detail
