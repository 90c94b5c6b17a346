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

namespace inner {
struct RowCells;
struct Sample;
}  // namespace inner

// An inner-cell solver: how the search's first step is taken for the cells
// of a row (inner_search.h). settleFirst takes it for the cells from
// row.first as far as it goes: settled[i] says whether it settled the i-th,
// last[i] its sample if so, and it returns the first column it left, from
// which every cell is searched in full. The one-at-a-time solver leaves
// them all.
struct InnerCellSolver {
    const char* name;
    bool (*supported)();  // whether this processor has what the solver needs
    int (*settleFirst)(const inner::RowCells& row, const DirectionTable& directions, const DirectionTable& inverses,
                       bool* settled, inner::Sample* last);
};

// Every processor: each cell by the full search.
extern const InnerCellSolver oneAtATimeSolver;
#if CONIC_BUILDS_FOUR_AT_A_TIME
extern const InnerCellSolver fourAtATimeSolver;  // x86 processors with AVX2
#endif

// Every solver of this build, one at a time first, then by speed, and the
// fastest this processor supports, the last supported (unit_choice.h).
inline constexpr int builtSolverCount = 1 + CONIC_BUILDS_FOUR_AT_A_TIME;
extern const InnerCellSolver* const builtSolvers[builtSolverCount];
const InnerCellSolver& bestInnerCellSolver();

// True when the nearest point of the cell at column x, row y lies within
// radius of the centre.
bool isInnerCell(int x, int y, double radius);

// Sets every inner cell for radius, and no other, to the values the whole
// sweep leaves there.
void stampInnerCells(ConicTables& tables, const DirectionTable& directions, double radius,
                     const InnerCellSolver& solver);

}  // namespace conicarr::detail
