// The differential check: every kernel and inner-cell solver this processor
// supports, each pair building the whole tables, against the straightforward
// sweep, cell for cell, and the on-screen counts the kernels rest on. The
// gtest and the standalone kernel check (which cross builds run under their
// emulators) both call it. Not part of the shipped library.
#pragma once

#include <conicarr/conic_tables.h>
#include "internal/kernel_lists.h"

namespace conicarr::detail {

// What one kernel and solver built: how many cells differ from the
// reference in either table, and the first (lowest index) that does.
struct PairOutcome {
    const SweepKernel* kernel;
    const InnerCellSolver* solver;
    int differing;
    int firstX, firstY;  // -1 when none differs
};

// Builds with every supported pair, into tables that held 0xEE, and calls
// outcome with each; returns how many pairs differ from reference.
int checkEverySupportedPair(const ConicTables& reference, void (*outcome)(const PairOutcome&, void*), void* context);

// Whether, in every direction, the samples on the screen are the prefix
// samplesOnScreen and samplesOnScreenNear count (found by testing every
// sample), and the largest change of that count from one direction to the
// next, which samplesOnScreenNear needs to be at most 1.
struct OnScreenCounts {
    bool prefixCounted;
    int firstWrongDirection;  // -1 when none
    int largestStep;
    int fewest, most;
};
OnScreenCounts checkOnScreenCounts();

}  // namespace conicarr::detail
