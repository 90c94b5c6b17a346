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

// The control bits of the processor's floating-point state, read here
// independently of the library: what a caller sets and must get back.
struct Control {
    unsigned long long main = 0;
    unsigned extra = 0;
    bool operator==(const Control&) const = default;
};

#if defined(__x86_64__) || defined(__i386__)
constexpr bool canFlush = true;
constexpr bool canTrapInexact = true;
Control readControl()
{
    unsigned short x87 = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(x87));
    return Control{_mm_getcsr() & 0xFFC0u, x87};
}
// Flush to zero (bit 15) and denormals-are-zero (bit 6).
void setFlush()
{
    _mm_setcsr(_mm_getcsr() | 0x8040u);
}
// Unmasks the precision (inexact) exception, bit 12: any rounded operation
// in the caller's mode then traps.
void setTrapInexact()
{
    _mm_setcsr(_mm_getcsr() & ~0x1000u);
}
void clearFlushAndTraps()
{
    _mm_setcsr((_mm_getcsr() & ~0x8040u) | 0x1F80u);
}
#elif defined(__aarch64__)
constexpr bool canFlush = true;
constexpr bool canTrapInexact = false;  // trapping is optional, qemu has none
unsigned long long fpcr()
{
    unsigned long long value = 0;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value));
    return value;
}
void setFpcr(unsigned long long value)
{
    __asm__ __volatile__("msr fpcr, %0" : : "r"(value));
}
Control readControl()
{
    return Control{fpcr(), 0};
}
void setFlush()
{
    setFpcr(fpcr() | (1u << 24));
}
void setTrapInexact() {}
void clearFlushAndTraps()
{
    setFpcr(fpcr() & ~(1ull << 24));
}
#elif defined(__arm__) && defined(__ARM_FP)
constexpr bool canFlush = true;
constexpr bool canTrapInexact = false;
unsigned fpscr()
{
    unsigned value = 0;
    __asm__ __volatile__("vmrs %0, fpscr" : "=r"(value));
    return value;
}
void setFpscr(unsigned value)
{
    __asm__ __volatile__("vmsr fpscr, %0" : : "r"(value));
}
Control readControl()
{
    return Control{fpscr() & 0x07FF9F00u, 0};
}
void setFlush()
{
    setFpscr(fpscr() | (1u << 24));
}
void setTrapInexact() {}
void clearFlushAndTraps()
{
    setFpscr(fpscr() & ~(1u << 24));
}
#else
constexpr bool canFlush = false;
constexpr bool canTrapInexact = false;
Control readControl()
{
    return Control{static_cast<unsigned long long>(std::fegetround()), 0};
}
void setFlush() {}
void setTrapInexact() {}
void clearFlushAndTraps() {}
#endif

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

enum class Extra { none, flush, trapInexact };

// What the callback saw: the directions reported under a control state
// other than the caller's.
struct Watch {
    Control callers;
    int reports = 0;
    int wrongMode = 0;
};

void watchDirection(void* context, int)
{
    Watch& watch = *static_cast<Watch*>(context);
    ++watch.reports;
    watch.wrongMode += !(readControl() == watch.callers);
}

ConicTables built;

bool exact(const ConicTables& tables)
{
    return crc32Of(tables.angle, tableCells) == angleTableCrc && crc32Of(tables.depth, tableCells) == depthTableCrc;
}

// Builds with every supported pair, and through the public entry point,
// under the mode in force; prints and returns whether all was well.
bool checkUnderMode(const char* description)
{
    const Control callers = readControl();
    int builds = 0;
    int wrongTables = 0;
    int wrongAfter = 0;
    Watch watch{callers};
    auto buildOnce = [&](auto build) {
        std::memset(&built, 0xEE, sizeof built);
        build();
        ++builds;
        // Read the mode before any arithmetic of this function's own.
        wrongAfter += !(readControl() == callers);
        wrongTables += !exact(built);
    };
    const DirectionDone progress{watchDirection, &watch};
    for (const SweepKernel* kernel : supportedKernels())
        for (const InnerCellSolver* solver : supportedSolvers())
            buildOnce([&] { buildTables(*kernel, *solver, built, progress); });
    buildOnce([&] { buildConicTables(built, progress); });
    clearFlushAndTraps();
    std::fesetround(FE_TONEAREST);

    const bool ok = wrongTables == 0 && wrongAfter == 0 && watch.wrongMode == 0 &&
                    watch.reports == builds * directionCount;
    std::printf("rounding %s: %d builds, %s", description, builds, ok ? "exact, the mode kept\n" : "");
    if (!ok)
        std::printf("%d with wrong tables, %d giving another mode back, %d of %d reports under another mode\n",
                    wrongTables, wrongAfter, watch.wrongMode, watch.reports);
    return ok;
}

}  // namespace

bool checkUnderEveryFloatMode()
{
    bool ok = true;
    for (const Mode& mode : roundingModes) {
        for (const Extra extra : {Extra::none, Extra::flush, Extra::trapInexact}) {
            if ((extra == Extra::flush && !canFlush) || (extra == Extra::trapInexact && !canTrapInexact))
                continue;
            char description[64];
            std::snprintf(description, sizeof description, "%s%s", mode.name,
                          extra == Extra::flush         ? ", subnormals flushed"
                          : extra == Extra::trapInexact ? ", inexact trapping"
                                                        : "");
            if (std::fesetround(mode.rounding) != 0) {
                std::printf("rounding %s: not offered here\n", description);
                continue;
            }
            if (extra == Extra::flush)
                setFlush();
            else if (extra == Extra::trapInexact)
                setTrapInexact();
            ok = checkUnderMode(description) && ok;
        }
    }
    return ok;
}

}  // namespace conicarr::detail
