// The samples every direction takes: radius r from 1 while r < 200, growing
// by r = float(double(r) * 1.0053), and the depth index, the running single
// precision sum d of 0.2 per sample truncated toward zero. Neither depends on
// the direction, so the series is computed once, by the compiler, and the
// facts the tables rest on are checked where it is computed.
#pragma once

#include <array>
#include <cstdint>

#include "bit_cast.h"

namespace conicarr::detail {

inline constexpr float startRadius = 1.0f;
inline constexpr float radiusBound = 200.0f;
inline constexpr double radiusGrowth = 1.0053;  // 0x3FF015B573EAB368
inline constexpr float depthStep = 0.2f;        // 0x3E4CCCCD = 0.20000000298023224

static_assert(bitCast<std::uint64_t>(radiusGrowth) == 0x3FF015B573EAB368);
static_assert(bitCast<std::uint32_t>(depthStep) == 0x3E4CCCCD);

inline constexpr int samplesPerDirection = 1003;

struct SampleSeries {
    std::array<double, samplesPerDirection> radius;       // exact widening of the single r
    std::array<std::uint8_t, samplesPerDirection> depth;  // 0..200
    int count;                                            // samples taken while r < 200
    float endRadius;                                      // the first r that is not
};

constexpr SampleSeries sampleSeries()
{
    SampleSeries series{};
    float r = startRadius;
    float d = 0.0f;
    int k = 0;
    for (; r < radiusBound && k < samplesPerDirection; ++k) {
        series.radius[k] = r;
        series.depth[k] = static_cast<std::uint8_t>(static_cast<int>(d));
        d = d + depthStep;
        r = static_cast<float>(static_cast<double>(r) * radiusGrowth);
    }
    series.count = k;
    series.endRadius = r;
    return series;
}

inline constexpr SampleSeries conicSampleSeries = sampleSeries();

static_assert(conicSampleSeries.count == samplesPerDirection && !(conicSampleSeries.endRadius < radiusBound),
              "every direction takes exactly 1003 samples");
static_assert(bitCast<std::uint32_t>(static_cast<float>(conicSampleSeries.radius[1])) == 0x3F80ADAC);
static_assert(bitCast<std::uint32_t>(static_cast<float>(conicSampleSeries.radius[2])) == 0x3F815C43);
static_assert(bitCast<std::uint32_t>(static_cast<float>(conicSampleSeries.radius[1002])) == 0x4347A6E5);
static_assert(conicSampleSeries.endRadius == 200.7100830078125f);

}  // namespace conicarr::detail
