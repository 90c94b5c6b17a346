// The differential check with nothing but the library and its internals, so
// that a cross build runs it too, under its emulator: the straightforward
// sweep against the defining CRC-32s, every supported kernel and solver
// against the straightforward sweep, the on-screen counts the kernels rest
// on, and the tables under every floating-point mode a caller may set; and
// the kernel and solver chosen, against the compiler's own answer for this
// processor. Status 0 when all is exact and the choice right.

#include <cstdio>
#include <string>
#include <utility>

#include "float_modes.h"
#include "internal/defining_crcs.h"
#include "internal/differential_check.h"
#include "internal/straightforward_sweep.h"
#include "expected_choice.h"
#include "unit_report.h"

using namespace conicarr::detail;

namespace {

conicarr::ConicTables reference;

void print(const PairOutcome& outcome, void*)
{
    if (outcome.differing == 0)
        std::printf("kernel %s, inner cells %s: equal to the straightforward sweep\n", outcome.kernel->name,
                    outcome.solver->name);
    else
        std::printf("kernel %s, inner cells %s: %d cells differ, the first (%d, %d)\n", outcome.kernel->name,
                    outcome.solver->name, outcome.differing, outcome.firstX, outcome.firstY);
}

// The kernel, solver and direction fill buildConicTables uses: the fastest
// this processor supports, by the compiler's own answer, which on aarch64
// is the NEON kernel object itself.
bool choiceIsTheFastest()
{
    const CompilerCpuAnswer cpu = compilerCpuAnswer();
    std::string found;
    for (const auto& [has, name] :
         {std::pair{cpu.sse41, "sse4.1"}, std::pair{cpu.avx2, "avx2"}, std::pair{cpu.popcnt, "popcnt"},
          std::pair{cpu.avx512f, "avx512f"}, std::pair{cpu.avx512bw, "avx512bw"}, std::pair{cpu.avx512vl, "avx512vl"}})
        if (has)
            found += std::string(found.empty() ? "" : ", ") + name;
    std::string answer = "the compiler's runtime finds " +
                         (found.empty() ? "none of sse4.1, avx2, popcnt, avx512" : found);
    if (!cpu.answered)
        answer = "the compiler cannot say what this processor has";
    if (unsigned fromCLibrary = 0; cLibraryCpuFeatures(fromCLibrary))
        answer += "; the features come from the C library";
    else
        answer += "; the features come from the library's own probe";
#if !CONIC_ASKS_X86
    answer = "not x86: nothing to probe";
#endif
    std::printf("kernel chosen: %s, inner cells %s, directions %s (%s)\n", bestSweepKernel().name,
                bestInnerCellSolver().name, bestDirectionFill().name, answer.c_str());
    const std::string differs = choiceDiffers();
    if (!differs.empty())
        std::printf("kernel choice wrong: %s\n", differs.c_str());
    return differs.empty();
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
    reportUnits("kernel", builtKernels);
    reportUnits("inner cells", builtSolvers);
    reportUnits("directions", builtDirectionFills);
    exact = checkUnderEveryFloatMode() && exact;
    exact = choiceIsTheFastest() && exact;
    return exact ? 0 : 1;
}
