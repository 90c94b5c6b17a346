#include "float_modes.h"

#include <cfenv>
#include <cstdio>
#include <cstring>

#include <conicarr/conic_generator.h>
#include "internal/defining_crcs.h"
#include "internal/kernel_lists.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace conicarr::detail {

namespace {

// Flushing subnormals, set here through the processor's own register, as C
// names no way to; false where the processor has none or it is not known
// to be honoured.
#if defined(__x86_64__) || defined(__i386__)
// MXCSR's flush to zero (bit 15) and denormals-are-zero (bit 6).
constexpr bool canFlush = true;
void setFlush(bool on)
{
    _mm_setcsr(on ? _mm_getcsr() | 0x8040u : _mm_getcsr() & ~0x8040u);
}
#elif defined(__aarch64__)
// FPCR's FZ, bit 24.
constexpr bool canFlush = true;
void setFlush(bool on)
{
    unsigned long long value = 0;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value));
    value = on ? value | (1ull << 24) : value & ~(1ull << 24);
    __asm__ __volatile__("msr fpcr, %0" : : "r"(value));
}
#elif defined(__arm__) && defined(__ARM_FP)
// FPSCR's FZ, bit 24.
constexpr bool canFlush = true;
void setFlush(bool on)
{
    unsigned value = 0;
    __asm__ __volatile__("vmrs %0, fpscr" : "=r"(value));
    value = on ? value | (1u << 24) : value & ~(1u << 24);
    __asm__ __volatile__("vmsr fpscr, %0" : : "r"(value));
}
#elif defined(__powerpc64__)
// FPSCR's non-IEEE mode, NI (bit 29 as the architecture numbers them).
constexpr bool canFlush = true;
void setFlush(bool on)
{
    if (on)
        __asm__ __volatile__("mtfsb1 29");
    else
        __asm__ __volatile__("mtfsb0 29");
}
#elif defined(__mips__) && defined(__mips_hard_float)
// FCSR's FS, bit 24.
constexpr bool canFlush = true;
void setFlush(bool on)
{
    unsigned value = 0;
    __asm__ __volatile__("cfc1 %0, $31" : "=r"(value));
    value = on ? value | (1u << 24) : value & ~(1u << 24);
    __asm__ __volatile__("ctc1 %0, $31" : : "r"(value));
}
#else
constexpr bool canFlush = false;
void setFlush(bool) {}
#endif

// Trapping exceptions: glibc's feenableexcept, which says when the
// processor cannot; on x86 elsewhere (mingw) the masks in MXCSR and the x87
// control word. RISC-V has no traps (glibc's feenableexcept is a stub that
// the linker warns of). true when the traps are on.
bool enableTraps(int exceptions)
{
#if defined(__riscv)
    (void)exceptions;
    return false;
#elif defined(__GLIBC__)
    return feenableexcept(exceptions) != -1 && fegetexcept() == exceptions;
#elif defined(__x86_64__) || defined(__i386__)
    unsigned short word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    word = static_cast<unsigned short>(word & ~exceptions);
    __asm__ __volatile__("fldcw %0" : : "m"(word));
    _mm_setcsr(_mm_getcsr() & ~(static_cast<unsigned>(exceptions) << 7));
    return true;
#else
    (void)exceptions;
    return false;
#endif
}

void disableTraps()
{
#if defined(__riscv)
#elif defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#elif defined(__x86_64__) || defined(__i386__)
    unsigned short word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    word = static_cast<unsigned short>(word | 0x3F);
    __asm__ __volatile__("fldcw %0" : : "m"(word));
    _mm_setcsr(_mm_getcsr() | 0x1F80u);
#endif
}

// On x86 the C library's environment holds, beside the x87 unit's control
// and status, where its last instruction was: that instruction's code and
// data addresses, their segments and its opcode. No program sets these,
// and the system does not keep them for a thread: when one is switched out
// and back, it may find some of them cleared, at any point, in a build's
// callback as anywhere. They are left out, since they are no state a build
// can keep. glibc's 32-bit fenv_t holds MXCSR where the code address would
// be, and that stays.
void forgetLastX87Instruction([[maybe_unused]] std::fenv_t& bytes)
{
#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#if defined(__x86_64__)
    bytes.__eip = 0;
#endif
    bytes.__cs_selector = 0;
    bytes.__opcode = 0;
    bytes.__data_offset = 0;
    bytes.__data_selector = 0;
#elif defined(__MINGW32__) && (defined(__x86_64__) || defined(__i386__))
    bytes.__ip_offset = 0;
    bytes.__ip_selector = 0;
    bytes.__opcode = 0;
    bytes.__data_offset = 0;
    bytes.__data_selector = 0;
#endif
}

// The whole floating-point environment, control and flags, as the C
// library reads it: what a caller has and must get back byte for byte.
struct Environment {
    std::fenv_t bytes;
    bool operator==(const Environment& other) const { return std::memcmp(&bytes, &other.bytes, sizeof bytes) == 0; }
};

Environment environment()
{
    Environment now;
    std::memset(&now, 0, sizeof now);
    std::fegetenv(&now.bytes);
    forgetLastX87Instruction(now.bytes);
    return now;
}

struct Mode {
    const char* name;
    int rounding;
};
const Mode roundingModes[] = {
    {"to nearest", FE_TONEAREST},
#if defined(FE_DOWNWARD)
    {"downward", FE_DOWNWARD},
#endif
#if defined(FE_UPWARD)
    {"upward", FE_UPWARD},
#endif
#if defined(FE_TOWARDZERO)
    {"toward zero", FE_TOWARDZERO},
#endif
};

#if defined(FE_INEXACT) && defined(FE_INVALID) && defined(FE_DIVBYZERO) && defined(FE_OVERFLOW) && defined(FE_UNDERFLOW)
constexpr int inexact = FE_INEXACT;
constexpr int divisionByZero = FE_DIVBYZERO;
constexpr int exactToRaise = FE_INVALID | FE_DIVBYZERO;
constexpr int allButInexact = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;
#else
constexpr int inexact = 0;
constexpr int divisionByZero = 0;
constexpr int exactToRaise = 0;
constexpr int allButInexact = 0;
#endif

struct Extra {
    const char* name;
    bool flush;
    bool trapping;
    int traps;
};
const Extra extras[] = {
    {"", false, false, 0},
    {", subnormals flushed", true, false, 0},
    {", inexact trapping", false, true, inexact},
    {", invalid, division by zero, overflow and underflow trapping", false, true, allButInexact},
};

// The flags a caller has before a build: none, or every one that does not
// trap; or none, and its callback raises one, to be found after the build.
enum class Flags { clear, set, raisedByTheCallback };

// What the callback saw. Each call must find the state the caller handed
// over, or its previous call left; one call may raise a flag, and the state
// it leaves is then the one to find, after the build too.
struct Watch {
    Environment expected;
    int flags = 0;
    int raise = 0;
    int reports = 0;
    int wrongState = 0;
};

void watchDirection(void* context, int direction)
{
    Watch& watch = *static_cast<Watch*>(context);
    ++watch.reports;
    watch.wrongState += !(environment() == watch.expected);
    if (watch.raise != 0 && direction == 1000) {
        std::feraiseexcept(watch.raise);
        watch.flags = std::fetestexcept(FE_ALL_EXCEPT);
        watch.expected = environment();
    }
}

ConicTables built;

bool exact(const ConicTables& tables)
{
    return crc32Of(tables.angle, tableCells) == angleTableCrc && crc32Of(tables.depth, tableCells) == depthTableCrc;
}

struct Tally {
    int builds = 0;
    int wrongTables = 0;
    int wrongAfter = 0;
    int wrongFlags = 0;
    int callbackBuilds = 0;
    Watch watch;
};

// One build under the state in force, with the caller's flags as given.
// trapped: the exceptions that trap, which may not be raised. Raising
// overflow or underflow may raise inexact too, so where inexact traps only
// the two that exact operations raise are set.
template <typename Build>
void buildOnce(Tally& tally, Flags flags, int trapped, bool withProgress, Build build)
{
    const int untrapped = FE_ALL_EXCEPT & ~trapped;
    std::feclearexcept(FE_ALL_EXCEPT);
    if (flags == Flags::set)
        std::feraiseexcept((trapped & inexact) != 0 ? untrapped & exactToRaise : untrapped);
    std::memset(&built, 0xEE, sizeof built);
    Watch& watch = tally.watch;
    watch.flags = std::fetestexcept(FE_ALL_EXCEPT);
    watch.expected = environment();
    watch.raise = 0;
    if (flags == Flags::raisedByTheCallback && withProgress)
        watch.raise = (untrapped & divisionByZero) != 0 ? divisionByZero : untrapped & inexact;
    build(withProgress ? DirectionDone{watchDirection, &watch} : DirectionDone{});
    // Read the state before any arithmetic of this function's own.
    const Environment after = environment();
    tally.wrongAfter += !(after == watch.expected);
    tally.wrongFlags += std::fetestexcept(FE_ALL_EXCEPT) != watch.flags;
    tally.wrongTables += !exact(built);
    ++tally.builds;
    tally.callbackBuilds += withProgress;
}

// Builds with every supported pair, and through the public entry point, with
// and without progress, under the mode in force, the caller's flags clear,
// set, or raised by its callback in turn; prints and returns whether all
// was well.
bool checkUnderMode(const char* description, int trapped)
{
    Tally tally;
    int turn = 0;
    auto nextFlags = [&turn] { return static_cast<Flags>(turn++ % 3); };
    for (const SweepKernel* kernel : supportedKernels())
        for (const InnerCellSolver* solver : supportedSolvers())
            buildOnce(tally, nextFlags(), trapped, true,
                      [&](const DirectionDone& progress) { buildTables(*kernel, *solver, built, progress); });
    for (const Flags flags : {Flags::clear, Flags::set, Flags::raisedByTheCallback})
        buildOnce(tally, flags, trapped, true,
                  [](const DirectionDone& progress) { buildConicTables(built, progress); });
    for (const Flags flags : {Flags::clear, Flags::set})
        buildOnce(tally, flags, trapped, false,
                  [](const DirectionDone& progress) { buildConicTables(built, progress); });
    disableTraps();
    setFlush(false);
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);

    const bool ok = tally.wrongTables == 0 && tally.wrongAfter == 0 && tally.wrongFlags == 0 &&
                    tally.watch.wrongState == 0 && tally.watch.reports == tally.callbackBuilds * directionCount;
    std::printf("rounding %s: %d builds, %s", description, tally.builds, ok ? "exact, the state kept\n" : "");
    if (!ok)
        std::printf(
            "%d with wrong tables, %d giving another state back, %d with other flags, %d of %d reports under "
            "another state\n",
            tally.wrongTables, tally.wrongAfter, tally.wrongFlags, tally.watch.wrongState, tally.watch.reports);
    return ok;
}

}  // namespace

bool checkUnderEveryFloatMode()
{
    bool ok = true;
    for (const Mode& mode : roundingModes) {
        for (const Extra& extra : extras) {
            if ((extra.flush && !canFlush) || (extra.trapping && extra.traps == 0))
                continue;
            char description[96];
            std::snprintf(description, sizeof description, "%s%s", mode.name, extra.name);
            if (std::fesetround(mode.rounding) != 0) {
                std::printf("rounding %s: not offered here\n", description);
                continue;
            }
            if (extra.traps != 0 && !enableTraps(extra.traps)) {
                disableTraps();
                std::fesetround(FE_TONEAREST);
                std::printf("rounding %s: not offered here\n", description);
                continue;
            }
            setFlush(extra.flush);
            ok = checkUnderMode(description, extra.traps) && ok;
        }
    }
    return ok;
}

}  // namespace conicarr::detail
