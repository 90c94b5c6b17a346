// The tables under every floating-point mode a caller may have set: each
// rounding mode, with and without flushing subnormals where the processor
// can, and with the inexact exception trapping where it can. Every kernel
// and solver must build the exact tables, the progress callback must run
// under the caller's own mode, and the build must give that mode back.
#pragma once

namespace conicarr::detail {

// Prints a line for each mode tried; true when every build was exact and
// every mode came back as it was set.
bool checkUnderEveryFloatMode();

}  // namespace conicarr::detail
