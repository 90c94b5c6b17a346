// The differential check with nothing but the library and its internals, so
// that a cross build runs it too, under its emulator: the straightforward
// sweep against the defining CRC-32s, every supported kernel and solver
// against the straightforward sweep, the on-screen counts the kernels rest
// on, and the tables under every floating-point mode a caller may set. Status 0 when all is exact.

#include <cstdio>

#include "float_modes.h"
#include "internal/defining_crcs.h"
#include "internal/differential_check.h"
#include "internal/straightforward_sweep.h"

using namespace conicarr::detail;

namespace {

conicarr::ConicTables reference;

void print(const PairOutcome& outcome, void*)
{
    if (outcome.differing == 0)
        std::printf("kernel %s, inner cells %s: equal to the straightforward sweep\n", outcome.kernel->name,
                    solverName(outcome.solver));
    else
        std::printf("kernel %s, inner cells %s: %d cells differ, the first (%d, %d)\n", outcome.kernel->name,
                    solverName(outcome.solver), outcome.differing, outcome.firstX, outcome.firstY);
}

}  // namespace

int main()
{
    straightforwardSweep(reference);
    const std::uint32_t angleCrc = crc32Of(reference.angle, conicarr::tableCells);
    const std::uint32_t depthCrc = crc32Of(reference.depth, conicarr::tableCells);
    bool exact = angleCrc == angleTableCrc && depthCrc == depthTableCrc;
    std::printf("straightforward sweep: angle %#010x, depth %#010x%s\n", static_cast<unsigned>(angleCrc),
                static_cast<unsigned>(depthCrc), exact ? "" : " (wrong)");

    const OnScreenCounts counts = checkOnScreenCounts();
    if (counts.prefixCounted)
        std::printf("samples on the screen: a prefix in every direction, %d to %d, changing by %d at most\n",
                    counts.fewest, counts.most, counts.largestStep);
    else
        std::printf("direction %d: the samples on the screen are not the prefix counted\n", counts.firstWrongDirection);
    exact = exact && counts.prefixCounted && counts.largestStep <= 1;

    exact = checkEverySupportedPair(reference, print, nullptr) == 0 && exact;
    exact = checkUnderEveryFloatMode() && exact;
    return exact ? 0 : 1;
}
