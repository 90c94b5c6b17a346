// What the library should find and choose on this processor, from the
// compiler's own answer (__builtin_cpu_supports, which asks cpuid through
// the compiler's runtime, not through the library's probe). The tests and
// the kernel check hold the probe, the lists of supported kernels, solvers
// and direction fills, and the choice among each, to it, so that a probe that sees less than the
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

// The units supportedKernels, supportedSolvers and supportedDirectionFills
// should list, in their order: the fastest last.
inline KernelList expectedKernels()
{
    [[maybe_unused]] const unsigned features = expectedCpuFeatures();
    KernelList list{{}, 0};
    list.unit[list.count++] = &portableKernel;
#if CONIC_BUILDS_SSE41
    if (features & cpuSse41)
        list.unit[list.count++] = &sse41Kernel;
#endif
#if CONIC_BUILDS_AVX2
    if (features & cpuAvx2)
        list.unit[list.count++] = &avx2Kernel;
#endif
#if CONIC_BUILDS_AVX512
    if (features & cpuAvx512)
        list.unit[list.count++] = &avx512Kernel;
#endif
#if CONIC_BUILDS_NEON
    list.unit[list.count++] = &neonKernel;  // every aarch64 processor has NEON
#endif
#if CONIC_BUILDS_WASM_SIMD
    list.unit[list.count++] = &wasmSimdKernel;  // a module built with SIMD loads only where it runs
#endif
    return list;
}

inline SolverList expectedSolvers()
{
    SolverList list{{&oneAtATimeSolver}, 1};
#if CONIC_BUILDS_FOUR_AT_A_TIME
    if (expectedCpuFeatures() & cpuAvx2)
        list.unit[list.count++] = &fourAtATimeSolver;
#endif
    return list;
}

inline DirectionFillList expectedDirectionFills()
{
    DirectionFillList list{{&oneAtATimeDirections}, 1};
#if CONIC_BUILDS_AVX2_DIRECTIONS
    if (expectedCpuFeatures() & cpuAvx2)
        list.unit[list.count++] = &fourAtATimeDirections;
#endif
    return list;
}

template <typename List>
std::string unitNames(const List& list)
{
    // Appended piece by piece: a C string put before a std::string (an
    // insert at 0) misleads GCC 12's -Wstringop-overflow under LTO.
    std::string names;
    for (const auto* unit : list) {
        if (!names.empty())
            names += ", ";
        names += unit->name;
    }
    return names;
}

// "" when the supported list is the expected one (the same unit objects,
// not only the same names), otherwise what differs.
template <typename List>
std::string listDiffers(const char* kind, const List& supported, const List& expected)
{
    bool same = supported.count == expected.count;
    for (int i = 0; same && i < supported.count; ++i)
        same = supported.unit[i] == expected.unit[i];
    if (same)
        return "";
    return std::string("supported ") + kind + " " + unitNames(supported) + ", where this processor supports " +
           unitNames(expected) + "; ";
}

// "" when every supported list is the expected one, otherwise what differs.
inline std::string supportedListsDiffer()
{
    return listDiffers("kernels", supportedKernels(), expectedKernels()) +
           listDiffers("solvers", supportedSolvers(), expectedSolvers()) +
           listDiffers("direction fills", supportedDirectionFills(), expectedDirectionFills());
}

// "" when the unit chosen is the last of the expected list, and supported,
// otherwise what differs.
template <typename Unit, typename List>
std::string chosenDiffers(const char* kind, const Unit& chosen, const List& expected)
{
    if (&chosen == expected.last() && chosen.supported())
        return "";
    return std::string("the ") + kind + " chosen is " + chosen.name + ", not " + expected.last()->name + "; ";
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
    differs += supportedListsDiffer();
    differs += chosenDiffers("kernel", bestSweepKernel(), expectedKernels());
    differs += chosenDiffers("inner-cell solver", bestInnerCellSolver(), expectedSolvers());
    differs += chosenDiffers("direction fill", bestDirectionFill(), expectedDirectionFills());
    return differs;
}

}  // namespace conicarr::detail
