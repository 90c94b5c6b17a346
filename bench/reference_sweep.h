// The straightforward sweep, written as plainly as the table's definition
// reads, for the benchmarks to measure the real generator against.
#pragma once

#include "conic_tables.h"

// Sine and cosine once per direction; radius, depth and the bounds test
// stepped per sample.
void referenceSweep(ConicTables& tables, ConsoleStream& console);
