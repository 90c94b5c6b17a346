// Every kernel this processor runs, with the inner cells, against the
// reference sweep, cell for cell, the reference against the defining
// CRC-32s, and the on-screen counts the kernels rest on: the differential test with nothing but the library, so that a
// cross build runs it too, under its emulator. Status 0 when all is exact.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "direction_sweep.h"
#include "reference_sweep.h"

using namespace conicarr;

namespace {

ConicTables reference;
ConicTables tables;

// CRC-32 of IEEE 802.3, bit by bit: slow, and short enough to check by eye.
std::uint32_t crc32Of(const std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

// The samples on the screen, found by testing every one: they must be the
// prefix samplesOnScreen and samplesOnScreenNear count, and from one
// direction to the next the count moves by one sample at most.
bool onScreenCountsHold()
{
    const DirectionTable directions = sweepDirections();
    int previous = samplesOnScreen(directions[0]);
    int largestStep = 0;
    for (int a = 0; a < directionCount; ++a) {
        const Direction dir = directions[static_cast<std::size_t>(a)];
        int on = 0;
        bool prefix = true;
        for (int k = 0; k < samplesPerDirection; ++k) {
            const bool here = onScreen(sampleCell(dir, conicSampleSeries.radius[static_cast<std::size_t>(k)]));
            prefix = prefix && (here || k >= on);
            on += here && k == on;
        }
        if (!prefix || samplesOnScreen(dir) != on || samplesOnScreenNear(dir, previous) != on) {
            std::printf("direction %d: the samples on the screen are not the prefix counted\n", a);
            return false;
        }
        largestStep = std::max(largestStep, std::abs(on - previous));
        previous = on;
    }
    std::printf("samples on the screen: a prefix in every direction, changing by %d at most\n", largestStep);
    return largestStep <= 1;
}

int main()
{
    referenceSweep(reference);
    const std::uint32_t angleCrc = crc32Of(reference.angle, tableCells);
    const std::uint32_t depthCrc = crc32Of(reference.depth, tableCells);
    bool exact = angleCrc == 0xD0C023BD && depthCrc == 0xB330B699 && onScreenCountsHold();
    std::printf("reference sweep: angle %#010x, depth %#010x%s\n", static_cast<unsigned>(angleCrc),
                static_cast<unsigned>(depthCrc), exact ? "" : " (wrong)");
    for (const SweepKernel* kernel : runnableKernels()) {
        std::memset(&tables, 0xEE, sizeof tables);
        buildConicTablesWith(*kernel, tables, {});
        int differ = 0;
        int first = -1;
        for (std::size_t i = 0; i < tableCells; ++i) {
            if (tables.angle[i] != reference.angle[i] || tables.depth[i] != reference.depth[i]) {
                first = first < 0 ? static_cast<int>(i) : first;
                ++differ;
            }
        }
        if (differ == 0) {
            std::printf("kernel %s: equal to the reference sweep\n", kernel->name);
        } else {
            std::printf("kernel %s: %d cells differ, the first (%d, %d)\n", kernel->name, differ,
                        first % screenColumns, first / screenColumns);
            exact = false;
        }
    }
    return exact ? 0 : 1;
}
