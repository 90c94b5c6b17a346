// The two ways to learn what an x86 processor offers the vector units, as
// CpuFeature bits (cpu_feature_bits.h):
//
// - the C library's answer, where it keeps one: glibc 2.33 and later survey
//   the processor once as the program starts and keep what is usable, the
//   operating system's saving of the wide registers included
//   (CPU_FEATURE_ACTIVE). Asking costs no cpuid, and in a virtual machine
//   every cpuid traps to the host;
// - the library's own probe, everywhere else (musl, Windows): cpuid leaves
//   0, 1 and 7 and xgetbv, no more.
//
// Both are inline, so that the library holds only the one it uses; the
// tests compare them wherever both exist.
#pragma once

#include <cstdint>

#include "cpu_feature_bits.h"
#include "vector_units.h"

#if CONIC_ASKS_X86
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#if defined(__GLIBC__) || (defined(__has_include) && __has_include(<features.h>))
#include <features.h>
#endif
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)) && \
    __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define CONIC_CPU_FROM_GLIBC 1
#endif
#endif
#ifndef CONIC_CPU_FROM_GLIBC
#define CONIC_CPU_FROM_GLIBC 0
#endif

namespace conicarr::detail {

#if CONIC_ASKS_X86

struct CpuidRegisters {
    unsigned eax, ebx, ecx, edx;
};

inline CpuidRegisters cpuid(unsigned leaf, unsigned subleaf)
{
    CpuidRegisters r{};
#if defined(_MSC_VER)
    int out[4];
    __cpuidex(out, static_cast<int>(leaf), static_cast<int>(subleaf));
    r = CpuidRegisters{static_cast<unsigned>(out[0]), static_cast<unsigned>(out[1]), static_cast<unsigned>(out[2]),
                       static_cast<unsigned>(out[3])};
#else
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#endif
    return r;
}

// XCR0: which register state the operating system saves on a switch.
inline std::uint64_t enabledState()
{
#if defined(_MSC_VER)
    return _xgetbv(0);
#else
    unsigned low = 0;
    unsigned high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
#endif
}

// The library's own probe.
inline unsigned probeCpuFeatures()
{
    constexpr unsigned leaf1Sse41 = 1u << 19;                               // ecx
    constexpr unsigned leaf1Popcnt = 1u << 23;                              // ecx
    constexpr unsigned leaf1Osxsave = 1u << 27;                             // ecx
    constexpr unsigned leaf1Avx = 1u << 28;                                 // ecx
    constexpr unsigned leaf7Avx2 = 1u << 5;                                 // ebx
    constexpr unsigned leaf7Avx512 = (1u << 16) | (1u << 30) | (1u << 31);  // ebx: F, BW, VL
    constexpr std::uint64_t xmmAndYmmState = 0x6;
    constexpr std::uint64_t opmaskAndZmmState = 0xE0;

    const unsigned highestLeaf = cpuid(0, 0).eax;
    if (highestLeaf < 1)
        return 0;
    const CpuidRegisters leaf1 = cpuid(1, 0);
    unsigned features = (leaf1.ecx & leaf1Sse41) ? unsigned{cpuSse41} : 0u;
    // The wide units need the instructions (leaf 7) and the operating
    // system's saving of their registers, which only xgetbv tells.
    const bool osxsave = (leaf1.ecx & leaf1Osxsave) && (leaf1.ecx & leaf1Avx);
    const std::uint64_t state = osxsave ? enabledState() : 0;
    if ((state & xmmAndYmmState) != xmmAndYmmState || !(leaf1.ecx & leaf1Popcnt) || highestLeaf < 7)
        return features;
    const unsigned leaf7 = cpuid(7, 0).ebx;
    if (leaf7 & leaf7Avx2)
        features |= cpuAvx2;
    if ((leaf7 & leaf7Avx512) == leaf7Avx512 && (state & opmaskAndZmmState) == opmaskAndZmmState)
        features |= cpuAvx512;
    return features;
}

#else

inline unsigned probeCpuFeatures()
{
    return 0;
}

#endif

// The C library's answer, into features; false where it keeps none.
inline bool cLibraryCpuFeatures([[maybe_unused]] unsigned& features)
{
#if CONIC_CPU_FROM_GLIBC
    features = 0;
    if (CPU_FEATURE_ACTIVE(SSE4_1))
        features |= cpuSse41;
    const bool popcnt = CPU_FEATURE_ACTIVE(POPCNT);
    if (popcnt && CPU_FEATURE_ACTIVE(AVX2))
        features |= cpuAvx2;
    if (popcnt && CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512VL))
        features |= cpuAvx512;
    return true;
#else
    return false;
#endif
}

}  // namespace conicarr::detail
