// The run of conicarr, step by step, with the table builder as a parameter:
// conicarr's main passes buildConicTables, and the benchmarks' stand-in
// runs pass the straightforward sweep or a builder that computes nothing,
// so all of them make the same console and file writes.
#pragma once

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>

// Fills every cell of the tables, reporting each direction to progress.
using TableBuilder = void (*)(conicarr::ConicTables& tables, const conicarr::DirectionDone& progress);

// Opens the array file, prints the banner, builds the tables with build
// while it prints a dot a direction, saves them and says so. Returns the
// exit status: 0 when the file was saved, 1 when not (and why, on standard
// error).
int runConicarr(TableBuilder build);
