// The parts of the sweep, for the generator, its kernels and their tests:
// the geometry of one direction, the kernels that sweep the directions from
// firstSweptSample outward, and the inner cells, nearer the centre, which
// are set directly. What they build together must equal referenceSweep
// (reference_sweep.h) cell for cell.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>
#include "sample_series.h"

namespace conicarr {

// ---- Geometry ---------------------------------------------------------

// Direction a is at θ = (a * piApprox) * angleScale radians.
inline constexpr double piApprox = 3.14159265;      // 0x400921FB53C8D4F1, below pi
inline constexpr double angleScale = 0.0009765625;  // 1/1024, exact
static_assert(std::bit_cast<std::uint64_t>(piApprox) == 0x400921FB53C8D4F1);
static_assert(angleScale * 1024.0 == 1.0);
inline constexpr int directionCount = 2048;

inline constexpr double centreColumn = 160.0;
inline constexpr double centreRow = 100.0;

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
using DirectionTable = std::array<Direction, directionCount>;

// Sine and cosine of every direction, each taken once.
DirectionTable sweepDirections();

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

inline bool onScreen(Cell cell)
{
    return cell.x >= 0 && cell.x < screenColumns && cell.y >= 0 && cell.y < screenRows;
}

// A cell index fits in 16 bits, which lets a vector compare sixteen samples
// at once.
using CellIndex = std::uint16_t;
static_assert(tableCells <= 0xFFFF);

// The cell index of a sample known to be on the screen.
inline CellIndex sampleCellIndex(Direction dir, double radius)
{
    const Cell c = sampleCell(dir, radius);
    return static_cast<CellIndex>(cellIndex(c.x, c.y));
}

// How many samples of the direction land on the screen. They are always a
// prefix of the series, and always more than reach innerRadius, since the
// screen reaches 100 from the centre.
int samplesOnScreen(Direction dir);

// The same count, walked from near, the count of a neighbouring direction:
// from one direction to the next it changes by one sample at most (872 to
// 993 over the turn; tests/kernel_check.cpp counts them).
int samplesOnScreenNear(Direction dir, int near);

// Samples nearer the centre than innerRadius are not swept: every cell they
// can reach is an inner cell, whose final values stampInnerCells sets. The
// sweep starts at a whole vector of samples below the first one at that
// radius, so that a vector kernel's stores stay aligned; the cells of the
// few samples swept inside innerRadius are set again by stampInnerCells.
inline constexpr double innerRadius = 30.0;
inline constexpr int vectorSlots = 16;
constexpr int firstOuterSample(double radius)
{
    int k = 0;
    while (k < samplesPerDirection && conicSampleSeries.radius[k] < radius)
        ++k;
    return k;
}
inline constexpr int firstSweptSample = firstOuterSample(innerRadius) / vectorSlots * vectorSlots;

// ---- Kernels ----------------------------------------------------------

// How the inner cells are found: each by itself on any processor, or the
// first step of the search four cells at a time where AVX2 runs. Both set
// the same values.
enum class InnerCellSolver { oneAtATime, fourAtATime };

// A sweep kernel stamps, for every direction in order, the direction's
// angle index and each sample's depth index into the sample's cell, for
// the samples from firstSweptSample to the edge of the screen, so that the
// last write to each cell is the one the sweep makes last. It calls swept
// with each direction once it is stamped. runs says whether this processor
// can run it. innerCells is the solver that goes with it, one for the same
// processors, so that a kernel's figures are those of a processor it is
// the best for.
struct SweepKernel {
    const char* name;
    bool (*runs)();
    void (*sweep)(ConicTables& tables, const DirectionTable& directions, const DirectionDone& swept);
    InnerCellSolver innerCells;
};

// The kernels a build holds: the portable one always, and each vector one
// where the compiler can build it for the target. A new kernel is a file of
// its own on traced_sweep.h, a line here and a line in the list in
// direction_sweep.cpp.
#if defined(__x86_64__) || defined(__i386__)
#define CONIC_BUILDS_SSE41 1
#define CONIC_BUILDS_AVX2 1
#else
#define CONIC_BUILDS_SSE41 0
#define CONIC_BUILDS_AVX2 0
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
#define CONIC_BUILDS_NEON 1
#else
#define CONIC_BUILDS_NEON 0
#endif

// Plain C++ for any target: every write made, in sweep order.
extern const SweepKernel portableKernel;
#if CONIC_BUILDS_SSE41
extern const SweepKernel sse41Kernel;  // x86 processors with SSE4.1
#endif
#if CONIC_BUILDS_AVX2
extern const SweepKernel avx2Kernel;  // x86 processors with AVX2
// sweepDirections four at a time, for processors avx2Kernel runs on.
void sweepDirectionsAvx2(DirectionTable& directions);
#endif
#if CONIC_BUILDS_NEON
extern const SweepKernel neonKernel;  // aarch64, where NEON is always there
#endif
inline constexpr int builtKernelCount = 1 + CONIC_BUILDS_SSE41 + CONIC_BUILDS_AVX2 + CONIC_BUILDS_NEON;

// The kernels this processor runs, the portable one first, the fastest last.
struct KernelList {
    const SweepKernel* kernel[builtKernelCount];
    int count;
    const SweepKernel* const* begin() const { return kernel; }
    const SweepKernel* const* end() const { return kernel + count; }
};
KernelList runnableKernels();

// The fastest kernel this processor runs; buildConicTables uses it.
const SweepKernel& bestSweepKernel();

// buildConicTables with a chosen kernel; every kernel gives the same tables.
void buildConicTablesWith(const SweepKernel& kernel, ConicTables& tables, const DirectionDone& progress);

// ---- Inner cells ------------------------------------------------------

// True when the nearest point of the cell at column x, row y lies within
// radius of the centre.
bool isInnerCell(int x, int y, double radius);

// Whether this processor runs the solver, and the fastest one it runs.
bool runs(InnerCellSolver solver);
InnerCellSolver bestInnerCellSolver();

// Sets every inner cell for radius, and no other, to the values the whole
// sweep leaves there; by default with the best solver this processor runs.
void stampInnerCells(ConicTables& tables, const DirectionTable& directions, double radius, InnerCellSolver solver);
void stampInnerCells(ConicTables& tables, const DirectionTable& directions, double radius);

}  // namespace conicarr
