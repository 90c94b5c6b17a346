// The exact floating-point mode, per processor. Each reads the control
// register the compiler gives access to; none calls the C library's <fenv.h>,
// which glibc keeps in libm. Only control bits are compared and set: the
// status flags (the exceptions raised so far) stay the caller's.
//
// - x86 (GCC and Clang, Linux and mingw): MXCSR through _mm_getcsr and
//   _mm_setcsr, which decides every SSE operation, and the x87 control word
//   through fnstcw and fldcw: the tables use no x87 arithmetic, but on
//   32-bit x86 a 64-bit integer still converts through the x87 unit.
// - MSVC: _controlfp_s from the C runtime, for both units on x86.
// - aarch64: FPCR through mrs and msr; every control bit zero is round to
//   nearest with no flush, default NaN or trap.
// - 32-bit ARM with VFP: FPSCR through vmrs and vmsr, its control bits
//   (traps, vector length and stride, rounding, flush, default NaN) zero.
//   Soft-float ARM has no register: its arithmetic always rounds to nearest.
// - s390x: the FPC through efpc and sfpc, its trap masks and binary and
//   decimal rounding modes zero; it has no flush to zero.
// - WebAssembly: nothing to do; it has one rounding mode and no traps.
// - Any other processor: <cfenv>'s rounding mode, the one control C offers.

#include "host/float_mode.h"

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <float.h>
#define CONIC_FLOAT_MSVC 1
#elif defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define CONIC_FLOAT_X86 1
#elif defined(__aarch64__)
#define CONIC_FLOAT_AARCH64 1
#elif defined(__arm__) && defined(__ARM_FP)
#define CONIC_FLOAT_ARM_VFP 1
#elif defined(__arm__)
#define CONIC_FLOAT_NONE 1
#elif defined(__s390x__)
#define CONIC_FLOAT_S390X 1
#elif defined(__wasm__)
#define CONIC_FLOAT_NONE 1
#else
#include <cfenv>
#define CONIC_FLOAT_CFENV 1
#endif

namespace conicarr::detail {

namespace {

#if defined(CONIC_FLOAT_X86)

// MXCSR: exception masks (bits 7 to 12) set; rounding (13, 14), flush to
// zero (15) and denormals-are-zero (6) clear.
constexpr unsigned csrControl = 0xFFC0;
constexpr unsigned csrExact = 0x1F80;
// x87: exception masks (bits 0 to 5) set, precision (8, 9) extended,
// rounding (10, 11) to nearest; as the processor starts.
constexpr unsigned x87Control = 0x0F3F;
constexpr unsigned x87Exact = 0x033F;

unsigned short x87Word()
{
    unsigned short word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void setX87Word(unsigned short word)
{
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}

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

#endif

}  // namespace

FloatMode enterExactFloatMode()
{
    FloatMode saved;
#if defined(CONIC_FLOAT_X86)
    saved.control = _mm_getcsr();
    saved.extra = x87Word();
    saved.exact = (saved.control & csrControl) == csrExact && (saved.extra & x87Control) == x87Exact;
    if (!saved.exact) {
        _mm_setcsr((saved.control & ~csrControl) | csrExact);
        setX87Word(static_cast<unsigned short>((saved.extra & ~x87Control) | x87Exact));
    }
#elif defined(CONIC_FLOAT_MSVC)
    unsigned int word = 0;
    _controlfp_s(&word, 0, 0);
    saved.control = word;
    saved.exact = (word & msvcControl) == msvcExact;
    if (!saved.exact)
        _controlfp_s(&word, msvcExact, msvcControl);
#elif defined(CONIC_FLOAT_AARCH64)
    const unsigned long long value = fpcr();
    saved.control = static_cast<unsigned>(value);
    saved.extra = static_cast<unsigned>(value >> 32);
    saved.exact = value == 0;
    if (!saved.exact)
        setFpcr(0);
#elif defined(CONIC_FLOAT_ARM_VFP)
    saved.control = fpscr();
    saved.exact = (saved.control & fpscrControl) == 0;
    if (!saved.exact)
        setFpscr(saved.control & ~fpscrControl);
#elif defined(CONIC_FLOAT_S390X)
    saved.control = fpc();
    saved.exact = (saved.control & fpcControl) == 0;
    if (!saved.exact)
        setFpc(saved.control & ~fpcControl);
#elif defined(CONIC_FLOAT_CFENV)
    const int mode = std::fegetround();
    saved.control = static_cast<unsigned>(mode);
    saved.exact = mode == FE_TONEAREST;
    if (!saved.exact)
        std::fesetround(FE_TONEAREST);
#endif
    return saved;
}

void leaveExactFloatMode(const FloatMode& saved)
{
    if (saved.exact)
        return;
#if defined(CONIC_FLOAT_X86)
    _mm_setcsr((_mm_getcsr() & ~csrControl) | (saved.control & csrControl));
    setX87Word(static_cast<unsigned short>(saved.extra));
#elif defined(CONIC_FLOAT_MSVC)
    unsigned int word = 0;
    _controlfp_s(&word, saved.control, msvcControl);
#elif defined(CONIC_FLOAT_AARCH64)
    setFpcr((static_cast<unsigned long long>(saved.extra) << 32) | saved.control);
#elif defined(CONIC_FLOAT_ARM_VFP)
    setFpscr((fpscr() & ~fpscrControl) | (saved.control & fpscrControl));
#elif defined(CONIC_FLOAT_S390X)
    setFpc((fpc() & ~fpcControl) | (saved.control & fpcControl));
#elif defined(CONIC_FLOAT_CFENV)
    std::fesetround(static_cast<int>(saved.control));
#endif
}

}  // namespace conicarr::detail
