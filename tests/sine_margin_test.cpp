// How far the C library's sine and cosine may stray before a cell changes:
// every value of the direction table shifted, and the generator's own
// kernels and inner cells run on it, against the reference tables. The
// margin is a bound: 32 units in the last place hold in every way tried
// (33 toward minus infinity was the first shift seen to change a cell),
// and 64 must change some cell with every kernel and solver, so that the
// shifts are known to reach the tables at all. Near zero the error
// that counts is absolute, not a count of units: the cosines of directions
// 512 and 1536 and the sine of 1024 are about 1e-9, and 1e-18 either way
// changes nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "directions/direction_table.h"
#include "internal/kernel_lists.h"
#include "expected_choice.h"
#include "table_checks.h"

using namespace conicarr;
using namespace conicarr::detail;

namespace {

double shifted(double v, int units, double toward)
{
    for (int i = 0; i < units; ++i)
        v = std::nextafter(v, toward);
    return v;
}

constexpr double inf = HUGE_VAL;

// Each value of direction a becomes shift(a, value).
using Shift = std::function<double(int a, double value)>;

DirectionTable perturbed(const Shift& shift)
{
    DirectionTable directions = makeDirectionTable();
    for (int a = 0; a < directionCount; ++a) {
        Direction& d = directions[static_cast<std::size_t>(a)];
        d = Direction{shift(a, d.sine), shift(a, d.cosine)};
    }
    return directions;
}

// What each kernel and each inner-cell solver make of the directions, as
// the first cell that differs from the reference ("" when none does).
std::vector<std::string> differences(const DirectionTable& directions)
{
    EXPECT_EQ(supportedListsDiffer(), "");
    std::vector<std::string> found;
    for (const SweepKernel* kernel : supportedKernels()) {
        for (const InnerCellSolver* solver : supportedSolvers()) {
            static ConicTables tables;
            std::memset(&tables, 0xEE, sizeof tables);
            kernel->sweep(tables, directions, {});
            stampInnerCells(tables, directions, innerRadius, *solver);
            found.push_back(std::string(kernel->name) + ", " + solver->name + ": " +
                            firstDifference(tables, referenceTables()));
        }
    }
    return found;
}

TEST(SineCosineMargin, ThirtyTwoUnitsInTheLastPlaceChangeNoCell)
{
    struct Case {
        const char* name;
        Shift shift;
    };
    const Case cases[] = {
        {"32 ulp down", [](int, double v) { return shifted(v, 32, -inf); }},
        {"32 ulp up", [](int, double v) { return shifted(v, 32, inf); }},
        {"32 ulp away from zero", [](int, double v) { return shifted(v, 32, std::copysign(inf, v)); }},
        {"32 ulp down and up by turns", [](int a, double v) { return shifted(v, 32, a % 2 ? inf : -inf); }},
        {"near zero, 1e-18 down", [](int, double v) { return std::fabs(v) < 1e-6 ? v - 1e-18 : v; }},
        {"near zero, 1e-18 up", [](int, double v) { return std::fabs(v) < 1e-6 ? v + 1e-18 : v; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& d : differences(perturbed(c.shift)))
            EXPECT_TRUE(d.ends_with(": ")) << d;
    }
}

TEST(SineCosineMargin, SixtyFourUnitsDownChangeSomeCell)
{
    for (const std::string& d : differences(perturbed([](int, double v) { return shifted(v, 64, -inf); })))
        EXPECT_FALSE(d.ends_with(": ")) << d << "no cell changed";
}

}  // namespace
