// The vector renderer paths' algorithm, written once over a unit's own
// operations and compiled in each unit under that unit's target: the unit
// defines CONIC_PATH_TARGET (its target attribute, or nothing where the
// target's plain flags have the unit) and an Ops struct, then includes this.
//
// The texels: the indices of eight cells a step, made in 16-bit lanes by
// Ops::texelIndices, then each texel loaded on its own, as no gather gains.
// The fog: fogPixels<Ops> pixels a step, their shades put together by
// Ops::shadesOf from the frame's shadePair, each byte scaled in 16-bit
// lanes and divided by 255 as Ops::divide255 does it. The
// spread: each vector of pixels picked from a period of a vector
// bytes of cells by Ops::spreadPeriod, with the plan's pattern,
// and stored to every pixel row.
//
// An Ops struct holds:
//   using Vector (of 16 or 32 bytes);
//   Vector spreadPeriod(Vector period, Vector pattern), the pattern the
//   plan's pick for 16 bytes, its lane for 32;
// and, where the unit draws texels:
//   using Lane (its vector of eight 16-bit lanes);
//   template <bool shaped> void texelIndices(const ViewLanes<Ops>&, const std::uint8_t* angle,
//                                            const std::uint8_t* depth, std::uint16_t* index);
// which leaves out the repeats and the twist where shaped is false.
// and, where it fogs:
//   Vector shadesOf(const FrameSource&, const std::uint8_t* depth);
//   Vector divide255(Vector x);  // (x / 255 rounded down) of 16-bit lanes x <= 255 * 255 + 127
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "renderer/tunnel_path.h"

#ifndef CONIC_PATH_TARGET
#error "a vector path defines CONIC_PATH_TARGET before it includes renderer/vector_path.h"
#endif

namespace conicarr::detail {

// Each unit's instances are its own, compiled for its own target.
namespace {

template <typename Ops>
constexpr int vectorBytes = static_cast<int>(sizeof(typename Ops::Vector));
template <typename Ops>
constexpr int fogPixels = vectorBytes<Ops> / 4;

// Loads and stores of a whole vector at any address: the compiler makes
// each one instruction of the target's.
template <typename Ops>
CONIC_PATH_TARGET typename Ops::Vector load(const std::uint8_t* at)
{
    typename Ops::Vector v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
template <typename Vector>
CONIC_PATH_TARGET void store(std::uint8_t* at, Vector v)
{
    std::memcpy(at, &v, sizeof v);
}
// A vector of 16 bytes spreads bytes by the plan's pick, one of 32
// bytes 32-bit pixels by its lane.
template <typename Ops>
CONIC_PATH_TARGET typename Ops::Vector pattern(const SpreadPlan& plan, int j)
{
    if constexpr (sizeof(typename Ops::Vector) == 16)
        return load<Ops>(plan.pick[j]);
    else
        return load<Ops>(reinterpret_cast<const std::uint8_t*>(plan.lane[j]));
}

// The lanes of a vector of vectorBytes<Ops> as the compiler's own vector
// types, whose operators the unit's target compiles.
using Words16 = std::uint32_t __attribute__((vector_size(16)));
using Halves16 = std::uint16_t __attribute__((vector_size(16)));
using Words32 = std::uint32_t __attribute__((vector_size(32)));
using Halves32 = std::uint16_t __attribute__((vector_size(32)));
template <int bytes>
struct LanesOf {
    using Words = Words16;
    using Halves = Halves16;
};
template <>
struct LanesOf<32> {
    using Words = Words32;
    using Halves = Halves32;
};

// The view's and the shape's numbers, each in every 16-bit lane of a
// vector: the index step's only arithmetic is in 16 bits, whose wrap is the
// rule's & 255 for the row (shifted left by 8) and for the column.
template <typename Ops>
struct ViewLanes {
    typename Ops::Lane turn, move, rowsPerDepth, repeats, twist;
};
template <typename Ops>
CONIC_PATH_TARGET typename Ops::Lane everyLane(unsigned value)
{
    const Halves16 ones = {1, 1, 1, 1, 1, 1, 1, 1};
    return (typename Ops::Lane)(ones * static_cast<std::uint16_t>(value));
}
template <typename Ops>
CONIC_PATH_TARGET ViewLanes<Ops> viewLanes(const FrameSource& source)
{
    return ViewLanes<Ops>{everyLane<Ops>(source.turn), everyLane<Ops>(source.move), everyLane<Ops>(source.rowsPerDepth),
                          everyLane<Ops>(source.repeats), everyLane<Ops>(source.twist)};
}

// The texel indices of a run, indexBlock cells at a time, and each cell's
// texel, or what look(cell, index) makes of it. Blocks of 16 beat blocks
// of 64 (bench/draw_tunnel_bench.cpp measures it). An unshaped frame's
// indices leave out the repeats' and the twist's multiplies, which cost the
// frames that have neither (bench/draw_tunnel_bench.cpp measures it).
constexpr int indexBlock = 16;
template <typename Ops, bool shaped, typename Pixel, typename Look>
CONIC_PATH_TARGET void lookUpShapedCells(const FrameSource& source, const CellRun& cells, Pixel* pixels, Look look)
{
    const ViewLanes<Ops> lanes = viewLanes<Ops>(source);
    alignas(16) std::uint16_t index[indexBlock];
    for (int start = 0; start < cells.count; start += indexBlock) {
        for (int x = 0; x < indexBlock; x += 8)
            Ops::template texelIndices<shaped>(lanes, cells.angle + start + x, cells.depth + start + x, index + x);
        for (int x = 0; x < indexBlock; ++x)
            pixels[start + x] = look(start + x, index[x]);
    }
}

template <typename Ops, typename Pixel, typename Look>
CONIC_PATH_TARGET void lookUpCells(const FrameSource& source, const CellRun& cells, Pixel* pixels, Look look)
{
    if (source.shaped)
        lookUpShapedCells<Ops, true>(source, cells, pixels, look);
    else
        lookUpShapedCells<Ops, false>(source, cells, pixels, look);
}

template <typename Ops, typename Pixel>
CONIC_PATH_TARGET void vectorTexels(const FrameSource& source, const CellRun& cells, Pixel* pixels)
{
    const auto* texture = static_cast<const Pixel*>(source.texture);
    lookUpCells<Ops>(source, cells, pixels, [texture](int, unsigned index) { return texture[index]; });
}

template <typename Ops>
CONIC_PATH_TARGET void vectorShaded8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels)
{
    const auto* texture = static_cast<const std::uint8_t*>(source.texture);
    const std::uint8_t* shades = source.shades;
    const std::uint8_t* depth = cells.depth;
    lookUpCells<Ops>(source, cells, pixels,
                     [=](int x, unsigned index) { return shades[depth[x] * 256u + texture[index]]; });
}

// (c * s + 127) / 255 of 16-bit lanes c and s.
template <typename Ops, typename Words>
CONIC_PATH_TARGET Words scaledBytes(Words c, Words s)
{
    using Halves = typename LanesOf<vectorBytes<Ops>>::Halves;
    const Halves x = (Halves)c * (Halves)s + static_cast<std::uint16_t>(127);
    return (Words)Ops::divide255((typename Ops::Vector)x);
}

// A vector of texels fogged by shadePairs, each pixel's shade in both
// 16-bit halves: bytes 0 and 2 in one pair of 16-bit lanes, 1 and 3 in
// another, each scaled by the shade; byte 3's lane takes the shade 255,
// which keeps it.
template <typename Ops>
CONIC_PATH_TARGET typename Ops::Vector vectorFog(typename Ops::Vector texels, typename Ops::Vector shadePairs)
{
    using Words = typename LanesOf<vectorBytes<Ops>>::Words;
    const Words words = (Words)texels;
    const Words shades = (Words)shadePairs;
    const Words even = scaledBytes<Ops>(words & 0x00FF00FFu, shades);
    const Words odd = scaledBytes<Ops>((words >> 8) & 0x00FF00FFu, (shades & 0xFFFFu) | 0x00FF0000u);
    return (typename Ops::Vector)(even | (odd << 8));
}

// The run's pixels, drawn as texels, fogged in place.
template <typename Ops>
CONIC_PATH_TARGET void fogInPlace(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    // The run's ends in locals: the stores may alias them.
    const std::uint8_t* depth = cells.depth;
    const int count = cells.count;
    for (int x = 0; x < count; x += fogPixels<Ops>) {
        auto* at = reinterpret_cast<std::uint8_t*>(pixels + x);
        store(at, vectorFog<Ops>(load<Ops>(at), Ops::shadesOf(source, depth + x)));
    }
}

template <typename Ops>
CONIC_PATH_TARGET void vectorFogged32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels)
{
    vectorTexels<Ops>(source, cells, pixels);
    fogInPlace<Ops>(source, cells, pixels);
}

// Each vector of pixels made once from the period's cells and stored to
// every row. Where the column factor is one a frame is mostly drawn at, it is known
// to the compiler, which then keeps a period's vectors in registers and
// unrolls the stores, where a loop a store is far slower
// (bench/draw_tunnel_bench.cpp measures the frame against a memset of it).
template <typename Ops, int knownScale>
CONIC_PATH_TARGET void spreadAt(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                                std::ptrdiff_t strideBytes, int rows)
{
    using Vector = typename Ops::Vector;
    constexpr int bytes = vectorBytes<Ops>;
    Vector patterns[knownScale];
    for (int j = 0; j < knownScale; ++j)
        patterns[j] = pattern<Ops>(plan, j);
    for (int x = 0; x < count; x += bytes) {
        const Vector period = load<Ops>(cells + x);
        Vector spread[knownScale];
        for (int j = 0; j < knownScale; ++j)
            spread[j] = Ops::spreadPeriod(period, patterns[j]);
        std::uint8_t* out = pixels + x * knownScale;
        for (int row = 0; row < rows; ++row, out += strideBytes)
            for (int j = 0; j < knownScale; ++j)
                store(out + bytes * j, spread[j]);
    }
}

// count bytes of cells, a whole number of periods, spread over rows rows.
template <typename Ops>
CONIC_PATH_TARGET void spreadBytes(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                                   std::ptrdiff_t strideBytes, int rows)
{
    if (plan.scale == 2)
        return spreadAt<Ops, 2>(cells, count, plan, pixels, strideBytes, rows);
    if (plan.scale == 3)
        return spreadAt<Ops, 3>(cells, count, plan, pixels, strideBytes, rows);
    if (plan.scale == 4)
        return spreadAt<Ops, 4>(cells, count, plan, pixels, strideBytes, rows);
    std::uint8_t* out = pixels;
    for (int x = 0; x < count; x += vectorBytes<Ops>) {
        const typename Ops::Vector period = load<Ops>(cells + x);
        for (int j = 0; j < plan.scale; ++j, out += vectorBytes<Ops>) {
            const typename Ops::Vector picked = Ops::spreadPeriod(period, pattern<Ops>(plan, j));
            for (int row = 0; row < rows; ++row)
                store(out + row * strideBytes, picked);
        }
    }
}

template <typename Ops, typename Pixel>
CONIC_PATH_TARGET void vectorSpread(const Pixel* cells, int count, const SpreadPlan& plan, Pixel* pixels,
                                    std::ptrdiff_t stride, int rows)
{
    constexpr int size = static_cast<int>(sizeof(Pixel));
    spreadBytes<Ops>(reinterpret_cast<const std::uint8_t*>(cells), count * size, plan,
                     reinterpret_cast<std::uint8_t*>(pixels), stride * size, rows);
}

// A path that draws and spreads every form with the unit's operations.
template <typename Ops>
constexpr TunnelPath vectorPath(const char* name, bool (*supported)())
{
    return TunnelPath{name,
                      supported,
                      vectorTexels<Ops, std::uint32_t>,
                      vectorTexels<Ops, std::uint8_t>,
                      vectorShaded8<Ops>,
                      vectorFogged32<Ops>,
                      vectorSpread<Ops, std::uint32_t>,
                      vectorSpread<Ops, std::uint8_t>,
                      nullptr};
}

}  // namespace

}  // namespace conicarr::detail
