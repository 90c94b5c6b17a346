#include "cpu_features.h"

#include <atomic>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define CONIC_CPUID_GNU 1
#elif defined(_M_X64) || defined(_M_IX86)
#include <intrin.h>
#define CONIC_CPUID_MSVC 1
#endif

namespace conicarr::detail {

namespace {

#if defined(CONIC_CPUID_GNU) || defined(CONIC_CPUID_MSVC)

struct Registers {
    unsigned eax, ebx, ecx, edx;
};

Registers cpuid(unsigned leaf, unsigned subleaf)
{
    Registers r{};
#if defined(CONIC_CPUID_GNU)
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#else
    int out[4];
    __cpuidex(out, static_cast<int>(leaf), static_cast<int>(subleaf));
    r = Registers{static_cast<unsigned>(out[0]), static_cast<unsigned>(out[1]), static_cast<unsigned>(out[2]),
                  static_cast<unsigned>(out[3])};
#endif
    return r;
}

// XCR0: which register state the operating system saves on a switch.
std::uint64_t enabledState()
{
#if defined(CONIC_CPUID_GNU)
    unsigned low = 0;
    unsigned high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
#else
    return _xgetbv(0);
#endif
}

constexpr unsigned leaf1Sse41 = 1u << 19;    // ecx
constexpr unsigned leaf1Popcnt = 1u << 23;   // ecx
constexpr unsigned leaf1Osxsave = 1u << 27;  // ecx
constexpr unsigned leaf1Avx = 1u << 28;      // ecx
constexpr unsigned leaf7Avx2 = 1u << 5;      // ebx
constexpr std::uint64_t xmmAndYmmState = 0x6;

unsigned probe()
{
    const unsigned highestLeaf = cpuid(0, 0).eax;
    if (highestLeaf < 1)
        return 0;
    const Registers leaf1 = cpuid(1, 0);
    unsigned features = (leaf1.ecx & leaf1Sse41) ? unsigned{cpuSse41} : 0u;
    // AVX2 needs the instructions (leaf 7) and the operating system's
    // saving of the wide registers, which only xgetbv tells.
    const bool avxState = (leaf1.ecx & leaf1Osxsave) && (leaf1.ecx & leaf1Avx) &&
                          (enabledState() & xmmAndYmmState) == xmmAndYmmState;
    if (avxState && (leaf1.ecx & leaf1Popcnt) && highestLeaf >= 7 && (cpuid(7, 0).ebx & leaf7Avx2))
        features |= cpuAvx2;
    return features;
}

// The probed features with probedBit set, or 0 before the first probe. A
// constinit atomic rather than a function-local static, which would need
// the C++ runtime's guard; relaxed, since every thread that probes stores
// the same value. On x86 its loads and stores are plain moves, never a call
// into libatomic.
constexpr unsigned probedBit = 1u << 31;
constinit std::atomic<unsigned> knownFeatures{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

unsigned cpuFeatures()
{
    unsigned known = knownFeatures.load(std::memory_order_relaxed);
    if (known == 0) {
        known = probe() | probedBit;
        knownFeatures.store(known, std::memory_order_relaxed);
    }
    return known;
}

#else

// No vector code here needs asking for (NEON on aarch64 is always there),
// so there is nothing to probe and nothing to keep: no atomic, which 32-bit
// ARM before v6 (Debian's armel) has only through libatomic.
unsigned probe()
{
    return 0;
}

unsigned cpuFeatures()
{
    return 0;
}

#endif

}  // namespace

unsigned probeCpuFeatures()
{
    return probe();
}

bool hasCpuFeatures(unsigned wanted)
{
    return (cpuFeatures() & wanted) == wanted;
}

}  // namespace conicarr::detail
