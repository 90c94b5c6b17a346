// What the library should find and choose on this processor, from the
// compiler's own answer (__builtin_cpu_supports, which asks cpuid through
// the compiler's runtime, not through the library's probe). The tests and
// the kernel check hold the probe, the lists of supported kernels and
// solvers, and the choice to it, so that a probe that sees less than the
// processor has fails rather than quietly shrinking every loop over "the
// supported kernels".
#pragma once

#include <string>

#include "cpu_features.h"
#include "cpu_probe.h"
#include "internal/kernel_lists.h"

namespace conicarr::detail {

// The compiler's answer for the features the library probes. Off x86
// nothing is probed and the answer is none; answered is false only for an
// x86 compiler without __builtin_cpu_supports.
struct CompilerCpuAnswer {
    bool answered;
    bool sse41, avx2, popcnt, avx512f, avx512bw, avx512vl;
};

inline CompilerCpuAnswer compilerCpuAnswer()
{
#if CONIC_X86_UNITS
    __builtin_cpu_init();
    return {true,
            __builtin_cpu_supports("sse4.1") != 0,
            __builtin_cpu_supports("avx2") != 0,
            __builtin_cpu_supports("popcnt") != 0,
            __builtin_cpu_supports("avx512f") != 0,
            __builtin_cpu_supports("avx512bw") != 0,
            __builtin_cpu_supports("avx512vl") != 0};
#elif CONIC_ASKS_X86
    return {false, false, false, false, false, false, false};
#else
    return {true, false, false, false, false, false, false};
#endif
}

// The bits the probe should find: cpuAvx2 stands for AVX2 and POPCNT both,
// cpuAvx512 for F, BW, VL and POPCNT. Without the compiler's answer, the
// probe's own.
inline unsigned expectedCpuFeatures()
{
    const CompilerCpuAnswer cpu = compilerCpuAnswer();
    if (!cpu.answered)
        return probeCpuFeatures();
    return (cpu.sse41 ? unsigned{cpuSse41} : 0u) | (cpu.avx2 && cpu.popcnt ? unsigned{cpuAvx2} : 0u) |
           (cpu.avx512f && cpu.avx512bw && cpu.avx512vl && cpu.popcnt ? unsigned{cpuAvx512} : 0u);
}

// The kernels and solvers supportedKernels and supportedSolvers should list,
// in their order: the fastest last.
inline KernelList expectedKernels()
{
    [[maybe_unused]] const unsigned features = expectedCpuFeatures();
    KernelList list{{}, 0};
    list.kernel[list.count++] = &portableKernel;
#if CONIC_BUILDS_SSE41
    if (features & cpuSse41)
        list.kernel[list.count++] = &sse41Kernel;
#endif
#if CONIC_BUILDS_AVX2
    if (features & cpuAvx2)
        list.kernel[list.count++] = &avx2Kernel;
#endif
#if CONIC_BUILDS_AVX512
    if (features & cpuAvx512)
        list.kernel[list.count++] = &avx512Kernel;
#endif
#if CONIC_BUILDS_NEON
    list.kernel[list.count++] = &neonKernel;  // every aarch64 processor has NEON
#endif
#if CONIC_BUILDS_WASM_SIMD
    list.kernel[list.count++] = &wasmSimdKernel;  // a module built with SIMD loads only where it runs
#endif
    return list;
}

inline SolverList expectedSolvers()
{
    SolverList list{{InnerCellSolver::oneAtATime}, 1};
#if CONIC_BUILDS_FOUR_AT_A_TIME
    if (expectedCpuFeatures() & cpuAvx2)
        list.solver[list.count++] = InnerCellSolver::fourAtATime;
#endif
    return list;
}

inline std::string kernelNames(const KernelList& list)
{
    std::string names;
    for (const SweepKernel* kernel : list)
        names += (names.empty() ? "" : ", ") + std::string(kernel->name);
    return names;
}

inline std::string solverNames(const SolverList& list)
{
    std::string names;
    for (const InnerCellSolver solver : list)
        names += (names.empty() ? "" : ", ") + std::string(solverName(solver));
    return names;
}

// "" when the supported lists are the expected ones (the same kernel
// objects, not only the same names), otherwise what differs.
inline std::string supportedListsDiffer()
{
    const KernelList kernels = supportedKernels();
    const KernelList wantKernels = expectedKernels();
    const SolverList solvers = supportedSolvers();
    const SolverList wantSolvers = expectedSolvers();
    bool same = kernels.count == wantKernels.count && solvers.count == wantSolvers.count;
    for (int i = 0; same && i < kernels.count; ++i)
        same = kernels.kernel[i] == wantKernels.kernel[i];
    for (int i = 0; same && i < solvers.count; ++i)
        same = solvers.solver[i] == wantSolvers.solver[i];
    if (same)
        return "";
    return "supported kernels " + kernelNames(kernels) + " and solvers " + solverNames(solvers) +
           ", where this processor supports kernels " + kernelNames(wantKernels) + " and solvers " +
           solverNames(wantSolvers);
}

// "" when the probe, the lists and the choice are what the compiler's
// answer makes them, otherwise what differs.
inline std::string choiceDiffers()
{
    std::string differs;
    const unsigned want = expectedCpuFeatures();
    if (probeCpuFeatures() != want)
        differs += "the probe finds features " + std::to_string(probeCpuFeatures()) + ", not " + std::to_string(want) +
                   "; ";
    if (unsigned fromCLibrary = 0; cLibraryCpuFeatures(fromCLibrary) && fromCLibrary != want)
        differs += "the C library finds features " + std::to_string(fromCLibrary) + ", not " + std::to_string(want) +
                   "; ";
    for (const unsigned feature : {unsigned{cpuSse41}, unsigned{cpuAvx2}, unsigned{cpuAvx512}})
        if (hasCpuFeatures(feature) != ((want & feature) != 0))
            differs += "hasCpuFeatures(" + std::to_string(feature) + ") is wrong; ";
    if (const std::string lists = supportedListsDiffer(); !lists.empty())
        differs += lists + "; ";
    const KernelList kernels = expectedKernels();
    if (&bestSweepKernel() != kernels.kernel[kernels.count - 1] || !bestSweepKernel().supported())
        differs += std::string("the kernel chosen is ") + bestSweepKernel().name + ", not " +
                   kernels.kernel[kernels.count - 1]->name + "; ";
    const SolverList solvers = expectedSolvers();
    if (bestInnerCellSolver() != solvers.solver[solvers.count - 1])
        differs += std::string("the inner cells chosen are ") + solverName(bestInnerCellSolver()) + ", not " +
                   solverName(solvers.solver[solvers.count - 1]) + "; ";
    return differs;
}

}  // namespace conicarr::detail
