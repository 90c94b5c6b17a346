// The build's platform questions, asked once: which vector units this build
// compiles, the target attribute each needs, and whether the processor can
// be asked what it has. Every other file asks these macros, never the
// compiler's or the architecture's own (the host layer in host/ and the
// exactness guard in exact_arithmetic.h aside).
//
// - x86, 32- or 64-bit, with a GNU-compatible compiler (GCC, Clang, MinGW):
//   every x86 unit is compiled, each function with its target attribute, so
//   the library builds with the target's plain flags and picks a unit at
//   run time, from what the processor has (cpu_features.h).
// - x86 with MSVC: the processor is probed, but no unit is compiled, as
//   MSVC has no per-function target attribute and /arch would put AVX2 in
//   every file: the portable kernel and the one-at-a-time inner cells,
//   which give the same tables.
// - aarch64: NEON, which every aarch64 processor has.
// - WebAssembly with Clang (emscripten): the SIMD128 unit, its functions
//   alone compiled for SIMD128 as x86's are for their units, so that the
//   rest of the module is not vectorised into a larger one; an engine
//   without SIMD does not load the module at all. CONICARR_WASM_SIMD=OFF
//   leaves the unit out (CONIC_WITHOUT_WASM_SIMD).
// - Anything else: the portable code alone.
//
// A unit added later is a CONIC_BUILDS_ line here, with its attribute.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define CONIC_X86_UNITS 1
#else
#define CONIC_X86_UNITS 0
#endif

// The processor can be asked (cpuid): on x86 with either compiler.
#if CONIC_X86_UNITS || defined(_M_X64) || defined(_M_IX86)
#define CONIC_ASKS_X86 1
#else
#define CONIC_ASKS_X86 0
#endif

#define CONIC_BUILDS_SSE41 CONIC_X86_UNITS
#define CONIC_BUILDS_AVX2 CONIC_X86_UNITS
#define CONIC_BUILDS_AVX512 CONIC_X86_UNITS
#define CONIC_BUILDS_AVX2_DIRECTIONS CONIC_X86_UNITS
#define CONIC_BUILDS_FOUR_AT_A_TIME CONIC_X86_UNITS

#if defined(__aarch64__) && defined(__ARM_NEON)
#define CONIC_BUILDS_NEON 1
#else
#define CONIC_BUILDS_NEON 0
#endif

#if defined(__wasm__) && defined(__clang__) && !defined(CONIC_WITHOUT_WASM_SIMD)
#define CONIC_BUILDS_WASM_SIMD 1
#else
#define CONIC_BUILDS_WASM_SIMD 0
#endif

// libgcc's own survey of the processor (__cpu_indicator_init), which the
// benchmarks time beside the library's probe: GCC on x86-64.
#if CONIC_X86_UNITS && defined(__x86_64__) && !defined(__clang__)
#define CONIC_HAS_LIBGCC_CPU_MODEL 1
#else
#define CONIC_HAS_LIBGCC_CPU_MODEL 0
#endif

// The renderer's paths (renderer/path_registry.h), on the same units.
#define CONIC_RENDERS_SSE41 CONIC_X86_UNITS
#define CONIC_RENDERS_AVX2 CONIC_X86_UNITS
#define CONIC_RENDERS_AVX512 CONIC_X86_UNITS
#define CONIC_RENDERS_NEON CONIC_BUILDS_NEON
#define CONIC_RENDERS_SIMD128 CONIC_BUILDS_WASM_SIMD

// The target attribute of each x86 unit's functions. Each names exactly
// what the matching feature of cpu_features.h guarantees: cpuAvx2 is AVX2
// with POPCNT, cpuAvx512 AVX-512 F, BW and VL with POPCNT.
#if CONIC_X86_UNITS
#define CONIC_TARGET_SSE41 __attribute__((target("sse4.1")))
#define CONIC_TARGET_AVX2 __attribute__((target("avx2,popcnt")))
#define CONIC_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,popcnt")))
// For the steps of a search inlined into its one AVX2 entry point.
#define CONIC_TARGET_AVX2_INLINE __attribute__((target("avx2,popcnt"), always_inline)) inline
#endif
#if CONIC_BUILDS_WASM_SIMD
#define CONIC_TARGET_SIMD128 __attribute__((target("simd128")))
#endif
