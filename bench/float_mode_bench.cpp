// One progress call as the build makes it, under the caller's floating-point
// state (reportUnderCallersMode), against calling the progress directly,
// with a callback that does nothing and a rounded operation between calls,
// as the build's work raises the inexact flag between them. Arg 0: the
// caller's mode is the exact one (only the flags are written back); arg 1:
// the caller rounds upward (the mode is switched for the call and back).

#include <benchmark/benchmark.h>

#include <cfenv>

#include <conicarr/direction_done.h>
#include "host/float_mode.h"

using namespace conicarr;
using namespace conicarr::detail;

namespace {

__attribute__((noinline)) void doNothing(void*, int direction)
{
    benchmark::DoNotOptimize(direction);
}

// Where the callback is read from, so that it is not inlined.
DirectionDone progress{doNothing, nullptr};

void roundedStep(double& x)
{
    x = x * 1.0000001 + 0.3;
    benchmark::DoNotOptimize(x);
}

void BM_progressCallDirect(benchmark::State& state)
{
    benchmark::DoNotOptimize(progress);
    double x = 1;
    for (auto _ : state) {
        roundedStep(x);
        progress.report(progress.context, 0);
    }
}
BENCHMARK(BM_progressCallDirect);

void BM_progressCallUnderCallersMode(benchmark::State& state)
{
    benchmark::DoNotOptimize(progress);
    if (state.range(0) == 1)
        std::fesetround(FE_UPWARD);
    FloatMode callers = enterExactFloatMode();
    double x = 1;
    for (auto _ : state) {
        roundedStep(x);
        reportUnderCallersMode(callers, progress, 0);
    }
    leaveExactFloatMode(callers);
    std::fesetround(FE_TONEAREST);
}
BENCHMARK(BM_progressCallUnderCallersMode)->Arg(0)->Arg(1);

}  // namespace
