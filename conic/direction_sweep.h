// The parts of the sweep. One direction is done in two steps, so that the
// fast path can work a whole ray at a time: trace the cells its on-screen
// samples fall in, then stamp those cells, leaving out every write a later
// one is certain to overwrite. The cells nearest the centre are set apart.
#pragma once

#include <bit>
#include <cstdint>

#include "conic_tables.h"
#include "sample_series.h"

// Direction a is at θ = (a * piApprox) * angleScale radians.
inline constexpr double piApprox = 3.14159265;      // 0x400921FB53C8D4F1, below pi
inline constexpr double angleScale = 0.0009765625;  // 1/1024, exact
static_assert(std::bit_cast<std::uint64_t>(piApprox) == 0x400921FB53C8D4F1);
static_assert(angleScale * 1024.0 == 1.0);
inline constexpr int directionCount = 2048;

// The angle index of direction a: a * 0.125, truncated, 0 to 255.
inline std::uint8_t angleIndexOf(int a)
{
    constexpr float angleIndexScale = 0.125f;  // exact
    return static_cast<std::uint8_t>(static_cast<float>(a) * angleIndexScale);
}

struct Direction {
    double sine;    // column offset per unit of radius
    double cosine;  // row offset per unit of radius
};

// A cell index fits in 16 bits, which lets a vector compare sixteen samples
// at once; noCell, above every index, marks a slot without a sample.
using CellIndex = std::uint16_t;
inline constexpr CellIndex noCell = 0xFFFF;
static_assert(tableCells <= noCell);

// The cell index of each swept sample on the screen, in sample order, with
// noCell in every slot before the first and after the last: the padding lets
// a whole vector, and its neighbours one sample either side, be read.
inline constexpr int vectorSlots = 16;
inline constexpr int directionSlots = 1040;
static_assert(directionSlots >= vectorSlots + samplesPerDirection + 1 + vectorSlots);

struct DirectionCells {
    alignas(32) CellIndex slot[directionSlots];
    int count;  // samples on the screen: always a prefix of the series
};

// Samples nearer the centre than innerRadius are not swept: every cell they
// can reach is an inner cell, whose final values stampInnerCells sets
// directly. The sweep starts a whole vector below the first sample at that
// radius; the cells of its few samples inside it are set again later.
inline constexpr double innerRadius = 12.0;
constexpr int firstOuterSample()
{
    int k = 0;
    while (conicSampleSeries.radius[k] < innerRadius)
        ++k;
    return k;
}
inline constexpr int firstSweptSample = firstOuterSample() / vectorSlots * vectorSlots;

// Sample k's cell is sampleCells(ray)[k] for k from firstSweptSample up;
// every other slot, [count] and [firstSweptSample - 1] among them, holds
// noCell.
inline CellIndex* sampleCells(DirectionCells& ray) { return ray.slot + vectorSlots; }
inline const CellIndex* sampleCells(const DirectionCells& ray) { return ray.slot + vectorSlots; }

// The empty ray, for the direction after the last.
void clearDirection(DirectionCells& ray);

// Sets the count and the noCell padding after the last cell; the slots
// before firstSweptSample keep the noCell of clearDirection, as no trace
// writes them.
void finishDirection(DirectionCells& ray, int count);

// A sweep kernel: trace fills the cells of one direction; stamp writes the
// direction's angle index and each sample's depth index into its cell,
// except where a later write to the same cell is certain: by the next
// sample, or by the same sample or the one before it in the next direction.
struct SweepKernel {
    const char* name;
    void (*trace)(Direction dir, DirectionCells& out);
    void (*stamp)(ConicTables& tables, const DirectionCells& ray, const DirectionCells& next,
                  std::uint8_t angleIndex);
};

// Plain C++, for any target.
extern const SweepKernel portableKernel;
// AVX2, where the compiler can build it; null elsewhere.
extern const SweepKernel* const avx2Kernel;

// The fastest kernel this processor runs.
const SweepKernel& bestSweepKernel();

// buildConicTables with a chosen kernel; every kernel gives the same tables.
void buildConicTablesWith(const SweepKernel& kernel, ConicTables& tables, ConsoleStream& console);

inline constexpr double centreColumn = 160.0;
inline constexpr double centreRow = 100.0;

struct Cell {
    int x;
    int y;
};

// Product then sum, each rounded to double; truncation toward zero, so a
// position in (-1, 0) still lands in column or row 0.
inline Cell sampleCell(Direction dir, double radius)
{
    const double column = dir.sine * radius + centreColumn;
    const double row = dir.cosine * radius + centreRow;
    return Cell{static_cast<int>(column), static_cast<int>(row)};
}

// The cell index of a sample known to be on the screen.
inline CellIndex sampleCellIndex(Direction dir, double radius)
{
    const Cell c = sampleCell(dir, radius);
    return static_cast<CellIndex>(cellIndex(c.x, c.y));
}

inline bool onScreen(Cell cell)
{
    return cell.x >= 0 && cell.x < screenColumns && cell.y >= 0 && cell.y < screenRows;
}

// How many samples of the direction land on the screen: always more than
// reach innerRadius, since the screen reaches 100 from the centre.
int samplesOnScreen(Direction dir);

// Sets each cell whose nearest point lies within innerRadius of the centre
// to its final values, as the whole sweep would leave them.
void stampInnerCells(ConicTables& tables, const Direction (&directions)[directionCount]);
