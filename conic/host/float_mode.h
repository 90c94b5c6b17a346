// The floating-point state a build runs under. The tables are defined by
// IEEE 754 arithmetic rounded to nearest, ties to even, with subnormals
// kept; a caller may have set another rounding mode, flushing of subnormals
// or trapping exceptions, and has status flags of its own. The build puts
// the exact mode in force for its own arithmetic and gives the caller's
// whole state back, control and flags, exactly as it was, on return and for
// every progress callback: the flags the build's arithmetic raises are
// never seen. One implementation per kind of processor in float_mode.cpp,
// each saying which register it reads.
#pragma once

// CONIC_FLOAT_FORCE_CFENV takes the fallback on any processor, so that CI
// can run it on one at hand.
#if defined(CONIC_FLOAT_FORCE_CFENV)
#define CONIC_FLOAT_CFENV 1
#include <cfenv>
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#define CONIC_FLOAT_MSVC 1
#include <cfenv>
#elif defined(__x86_64__) || defined(__i386__)
#define CONIC_FLOAT_X86 1
#elif defined(__aarch64__)
#define CONIC_FLOAT_AARCH64 1
#elif defined(__arm__) && defined(__ARM_FP)
#define CONIC_FLOAT_ARM_VFP 1
#elif defined(__s390x__)
#define CONIC_FLOAT_S390X 1
#elif defined(__powerpc64__)
#define CONIC_FLOAT_POWER 1
#elif defined(__riscv) && defined(__riscv_flen)
#define CONIC_FLOAT_RISCV 1
#elif defined(__mips__) && defined(__mips_hard_float)
#define CONIC_FLOAT_MIPS 1
#elif (defined(__arm__) && !defined(__ARM_FP)) || defined(__wasm__)
#define CONIC_FLOAT_NONE 1
#else
#define CONIC_FLOAT_CFENV 1
#include <cfenv>
#endif

#include <conicarr/direction_done.h>

namespace conicarr::detail {

// A saved state: the caller's floating-point register(s), control and
// status together, and whether their control part already was the exact
// mode, in which case the build changes no control bit.
struct FloatMode {
    unsigned long long state = 0;
    unsigned long long flags = 0;  // aarch64: FPSR, beside FPCR in state
#if defined(CONIC_FLOAT_X86) && defined(__i386__)
    // The x87 environment, whole: 32-bit x86 may use the x87 unit, which
    // moves its last-instruction pointers too.
    unsigned char x87[28] = {};
#elif defined(CONIC_FLOAT_MSVC)
    std::fexcept_t raised = {};
#elif defined(CONIC_FLOAT_CFENV)
    std::fenv_t environment = {};
#endif
    bool exact = true;
};

// Saves the whole state in force and, where its control is not the exact
// one, sets the exact one: round to nearest, every trap off, no flush to
// zero, no denormals-are-zero. The status flags it leaves raised, for the
// build's arithmetic to add to.
FloatMode enterExactFloatMode();

// Puts back the state enterExactFloatMode saved, status flags included:
// what the build raised in between is gone.
void leaveExactFloatMode(const FloatMode& saved);

// Calls progress under the caller's state and enters the exact mode again
// after it, saving in callers what the call left: its mode, and the flags it
// raised, for the next call and for the return. progress.report is not
// null.
void reportUnderCallersMode(FloatMode& callers, const DirectionDone& progress, int direction);

}  // namespace conicarr::detail
