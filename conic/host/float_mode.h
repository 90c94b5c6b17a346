// The floating-point control state a build runs under. The tables are
// defined by IEEE 754 arithmetic rounded to nearest, ties to even, with
// subnormals kept; a caller may have set another rounding mode, flushing of
// subnormals or trapping exceptions. The build puts the exact mode in force
// for its own arithmetic and gives the caller's back, exactly as it was, on
// return and for every progress callback. One implementation per kind of
// processor in float_mode.cpp, each saying which register it reads.
#pragma once

namespace conicarr::detail {

// A saved control state: the processor's control register(s) as the caller
// had them, and whether they already gave the exact mode, in which case
// nothing was changed and nothing needs putting back.
struct FloatMode {
    unsigned control = 0;
    unsigned extra = 0;  // x86: the x87 control word beside MXCSR
    bool exact = true;
};

// Saves the state in force and, where it is not the exact one, sets the
// exact one: round to nearest, every exception masked, no flush to zero, no
// denormals-are-zero. The status flags are left as they are.
FloatMode enterExactFloatMode();

// Puts back the state enterExactFloatMode saved.
void leaveExactFloatMode(const FloatMode& saved);

}  // namespace conicarr::detail
