#include "cpu_features.h"

#include <atomic>

#include "cpu_probe.h"

namespace conicarr::detail {

namespace {

#if CONIC_ASKS_X86

// The features found, with foundBit set, or 0 before the first call. A
// constinit atomic rather than a function-local static, which would need
// the C++ runtime's guard; relaxed, since every thread that asks stores the
// same value. On x86 its loads and stores are plain moves, never a call
// into libatomic.
constexpr unsigned foundBit = 1u << 31;
constinit std::atomic<unsigned> knownFeatures{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

unsigned cpuFeatures()
{
    unsigned known = knownFeatures.load(std::memory_order_relaxed);
    if (known == 0) {
        if (!cLibraryCpuFeatures(known))
            known = probeCpuFeatures();
        known |= foundBit;
        knownFeatures.store(known, std::memory_order_relaxed);
    }
    return known;
}

#else

// Nothing to ask and nothing to keep: no atomic, which 32-bit ARM before v6
// (Debian's armel) has only through libatomic.
unsigned cpuFeatures()
{
    return 0;
}

#endif

}  // namespace

bool hasCpuFeatures(unsigned wanted)
{
    return (cpuFeatures() & wanted) == wanted;
}

}  // namespace conicarr::detail
