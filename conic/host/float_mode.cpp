// The exact floating-point mode, per processor. Each reads the register that
// holds the control and the status flags, through the instructions the
// compiler gives access to; only MSVC's flags (from its C runtime) and the
// fallback for other processors call the C library's <fenv.h>, which glibc
// keeps in libm. Entering saves the register whole and changes only its
// control bits; leaving writes back what was saved, so that the flags the
// build raised in between are gone and the caller's own, set or clear, are
// as they were. Where the caller's control already is the exact one,
// entering writes nothing, and around a progress call the register is
// written back with the same control bits, for the flags alone.
//
// - x86 (GCC and Clang, Linux and mingw): MXCSR through _mm_getcsr and
//   _mm_setcsr, which decides every SSE operation. x86-64 does all its
//   floating point in SSE, so the x87 unit is left alone. 32-bit x86 may
//   still use the x87 unit (a 64-bit integer's conversion, a double
//   returned from a function not inlined), whose environment (control word,
//   flags, last-instruction pointers) is saved whole with fnstenv and put
//   back with fldenv.
// - MSVC: _controlfp_s from the C runtime, for both units on x86, and
//   fegetexceptflag and fesetexceptflag, which the Universal C runtime has
//   in the C library itself, for the flags.
// - aarch64: FPCR through mrs and msr, every control bit zero being round to
//   nearest with no flush, default NaN or trap; the flags are FPSR's.
// - 32-bit ARM with VFP: FPSCR through vmrs and vmsr, its control bits
//   (traps, vector length and stride, rounding, flush, default NaN) zero.
//   Soft-float ARM has no register: its arithmetic always rounds to nearest
//   and raises no flag.
// - s390x: the FPC through efpc and sfpc, its trap masks and binary and
//   decimal rounding modes zero; it has no flush to zero.
// - 64-bit POWER, either byte order: FPSCR through mffs and mtfsf (its low
//   word, the IEEE part), the trap enables, non-IEEE mode and rounding
//   (bits 0 to 7) zero. The decimal rounding mode above is left alone.
// - RISC-V with a floating-point unit: fcsr through frcsr and fscsr, the
//   rounding mode (bits 5 to 7) zero; it has no traps and no flush.
// - MIPS with a floating-point unit: FCSR (control register 31) through
//   cfc1 and ctc1, the rounding mode, the trap enables and flush to zero
//   zero.
// - WebAssembly: nothing to do; it has one rounding mode, no traps and no
//   flags.
// - Any other processor: <cfenv>. feholdexcept saves the environment and
//   turns traps off, fesetround sets round to nearest, fesetenv gives the
//   caller's back; flushing subnormals is nothing C names, so it stays.

#include "host/float_mode.h"

#include "bit_cast.h"

#if defined(CONIC_FLOAT_MSVC)
#include <float.h>
#elif defined(CONIC_FLOAT_X86)
#include <xmmintrin.h>
#endif

namespace conicarr::detail {

namespace {

#if defined(CONIC_FLOAT_X86)

// MXCSR: exception masks (bits 7 to 12) set; rounding (13, 14), flush to
// zero (15) and denormals-are-zero (6) clear. The flags are bits 0 to 5.
constexpr unsigned csrControl = 0xFFC0;
constexpr unsigned csrExact = 0x1F80;

#if defined(__i386__)
// x87: exception masks (bits 0 to 5) set, precision (8, 9) extended,
// rounding (10, 11) to nearest; as the processor starts.
constexpr unsigned x87Control = 0x0F3F;
constexpr unsigned x87Exact = 0x033F;

// Stores the environment and, as fnstenv does, masks every x87 exception.
void saveX87(unsigned char (&environment)[28])
{
    __asm__ __volatile__("fnstenv %0" : "=m"(environment));
}

void restoreX87(const unsigned char (&environment)[28])
{
    __asm__ __volatile__("fldenv %0" : : "m"(environment));
}

void setX87Word(unsigned short word)
{
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}
#endif

#elif defined(CONIC_FLOAT_MSVC)

constexpr unsigned msvcControl = _MCW_RC | _MCW_EM | _MCW_DN;
constexpr unsigned msvcExact = _RC_NEAR | _MCW_EM | _DN_SAVE;

#elif defined(CONIC_FLOAT_AARCH64)

// FPCR's defined bits are all control; zero is the exact mode.
unsigned long long fpcr()
{
    unsigned long long value = 0;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value));
    return value;
}

void setFpcr(unsigned long long value)
{
    __asm__ __volatile__("msr fpcr, %0" : : "r"(value) : "memory");
}

unsigned long long fpsr()
{
    unsigned long long value = 0;
    __asm__ __volatile__("mrs %0, fpsr" : "=r"(value));
    return value;
}

void setFpsr(unsigned long long value)
{
    __asm__ __volatile__("msr fpsr, %0" : : "r"(value) : "memory");
}

#elif defined(CONIC_FLOAT_ARM_VFP)

// FPSCR control: trap enables (bits 8 to 12, 15), vector length and stride
// (16 to 21), rounding (22, 23), flush to zero (24), default NaN (25),
// alternative half precision (26). The rest are flags.
constexpr unsigned fpscrControl = 0x07FF9F00;

unsigned fpscr()
{
    unsigned value = 0;
    __asm__ __volatile__("vmrs %0, fpscr" : "=r"(value));
    return value;
}

void setFpscr(unsigned value)
{
    __asm__ __volatile__("vmsr fpscr, %0" : : "r"(value) : "memory");
}

#elif defined(CONIC_FLOAT_S390X)

// FPC control: the IEEE trap masks (the top byte), decimal rounding (bits
// 4 to 6 of the low byte) and binary rounding (bits 0 to 2). The flags and
// the data exception code between them are status.
constexpr unsigned fpcControl = 0xFF000077;

unsigned fpc()
{
    unsigned value = 0;
    __asm__ __volatile__("efpc %0" : "=d"(value));
    return value;
}

void setFpc(unsigned value)
{
    __asm__ __volatile__("sfpc %0" : : "d"(value) : "memory");
}

#elif defined(CONIC_FLOAT_POWER)

// FPSCR's low word: the trap enables for invalid, overflow, underflow,
// division by zero and inexact (bits 7 to 3), non-IEEE mode (2) and
// rounding (1, 0). Above them the flags and the last result's class.
constexpr unsigned long long fpscrControl = 0xFF;

unsigned long long fpscr()
{
    double value = 0;
    __asm__ __volatile__("mffs %0" : "=f"(value));
    return bitCast<unsigned long long>(value);
}

// Writes the low word's eight fields; the summary bits FEX and VX follow
// from the rest.
void setFpscr(unsigned long long value)
{
    __asm__ __volatile__("mtfsf 0xff, %0" : : "f"(bitCast<double>(value)) : "memory");
}

#elif defined(CONIC_FLOAT_RISCV)

// fcsr: the rounding mode (bits 5 to 7) over the flags (0 to 4).
constexpr unsigned long fcsrControl = 0xE0;

unsigned long fcsr()
{
    unsigned long value = 0;
    __asm__ __volatile__("frcsr %0" : "=r"(value));
    return value;
}

void setFcsr(unsigned long value)
{
    __asm__ __volatile__("fscsr %0" : : "r"(value) : "memory");
}

#elif defined(CONIC_FLOAT_MIPS)

// FCSR: flush to zero (bit 24), the trap enables (7 to 11) and the rounding
// mode (0, 1). The flags (2 to 6), the last operation's causes (12 to 17)
// and the condition codes are status.
constexpr unsigned fcsrControl = 0x01000F83;

unsigned fcsr()
{
    unsigned value = 0;
    __asm__ __volatile__("cfc1 %0, $31" : "=r"(value));
    return value;
}

void setFcsr(unsigned value)
{
    __asm__ __volatile__("ctc1 %0, $31" : : "r"(value) : "memory");
}

#endif

// Saves the caller's state into saved and sets the exact control where the
// caller's differs.
void enter(FloatMode& saved)
{
#if defined(CONIC_FLOAT_X86)
    const unsigned csr = _mm_getcsr();
    saved.state = csr;
    saved.exact = (csr & csrControl) == csrExact;
    if (!saved.exact)
        _mm_setcsr((csr & ~csrControl) | csrExact);
#if defined(__i386__)
    saveX87(saved.x87);
    const unsigned short word = static_cast<unsigned short>(saved.x87[0] | (saved.x87[1] << 8));
    if ((word & x87Control) != x87Exact) {
        saved.exact = false;
        setX87Word(static_cast<unsigned short>((word & ~x87Control) | x87Exact));
    }
#endif
#elif defined(CONIC_FLOAT_MSVC)
    std::fegetexceptflag(&saved.raised, FE_ALL_EXCEPT);
    unsigned int word = 0;
    _controlfp_s(&word, 0, 0);
    saved.state = word;
    saved.exact = (word & msvcControl) == msvcExact;
    if (!saved.exact)
        _controlfp_s(&word, msvcExact, msvcControl);
#elif defined(CONIC_FLOAT_AARCH64)
    saved.state = fpcr();
    saved.flags = fpsr();
    saved.exact = saved.state == 0;
    if (!saved.exact)
        setFpcr(0);
#elif defined(CONIC_FLOAT_ARM_VFP)
    saved.state = fpscr();
    saved.exact = (saved.state & fpscrControl) == 0;
    if (!saved.exact)
        setFpscr(static_cast<unsigned>(saved.state & ~fpscrControl));
#elif defined(CONIC_FLOAT_S390X)
    saved.state = fpc();
    saved.exact = (saved.state & fpcControl) == 0;
    if (!saved.exact)
        setFpc(static_cast<unsigned>(saved.state & ~fpcControl));
#elif defined(CONIC_FLOAT_POWER)
    saved.state = fpscr();
    saved.exact = (saved.state & fpscrControl) == 0;
    if (!saved.exact)
        setFpscr(saved.state & ~fpscrControl);
#elif defined(CONIC_FLOAT_RISCV)
    saved.state = fcsr();
    saved.exact = (saved.state & fcsrControl) == 0;
    if (!saved.exact)
        setFcsr(static_cast<unsigned long>(saved.state & ~fcsrControl));
#elif defined(CONIC_FLOAT_MIPS)
    saved.state = fcsr();
    saved.exact = (saved.state & fcsrControl) == 0;
    if (!saved.exact)
        setFcsr(static_cast<unsigned>(saved.state & ~fcsrControl));
#elif defined(CONIC_FLOAT_CFENV)
    std::feholdexcept(&saved.environment);
    std::fesetround(FE_TONEAREST);
    saved.exact = false;
#else
    (void)saved;
#endif
}

// Writes the saved state back. The register is written without first being
// read: the build has raised flags of its own, so it nearly always differs,
// and on x86 a read before the write costs more than the write.
void leave(const FloatMode& saved)
{
#if defined(CONIC_FLOAT_X86)
    _mm_setcsr(static_cast<unsigned>(saved.state));
#if defined(__i386__)
    restoreX87(saved.x87);
#endif
#elif defined(CONIC_FLOAT_MSVC)
    if (!saved.exact) {
        unsigned int word = 0;
        _controlfp_s(&word, static_cast<unsigned>(saved.state), msvcControl);
    }
    std::fesetexceptflag(&saved.raised, FE_ALL_EXCEPT);
#elif defined(CONIC_FLOAT_AARCH64)
    if (!saved.exact)
        setFpcr(saved.state);
    setFpsr(saved.flags);
#elif defined(CONIC_FLOAT_ARM_VFP)
    setFpscr(static_cast<unsigned>(saved.state));
#elif defined(CONIC_FLOAT_S390X)
    setFpc(static_cast<unsigned>(saved.state));
#elif defined(CONIC_FLOAT_POWER)
    setFpscr(saved.state);
#elif defined(CONIC_FLOAT_RISCV)
    setFcsr(static_cast<unsigned long>(saved.state));
#elif defined(CONIC_FLOAT_MIPS)
    setFcsr(static_cast<unsigned>(saved.state));
#elif defined(CONIC_FLOAT_CFENV)
    std::fesetenv(&saved.environment);
#else
    (void)saved;
#endif
}

}  // namespace

FloatMode enterExactFloatMode()
{
    FloatMode saved;
    enter(saved);
    return saved;
}

void leaveExactFloatMode(const FloatMode& saved)
{
    leave(saved);
}

void reportUnderCallersMode(FloatMode& callers, const DirectionDone& progress, int direction)
{
    leave(callers);
    progress.report(progress.context, direction);
    enter(callers);
}

}  // namespace conicarr::detail
