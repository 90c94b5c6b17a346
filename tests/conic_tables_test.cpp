// The finished conic array against the facts that define it.

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <string>
#include <vector>

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>
#include "sample_series.h"
#include "table_checks.h"

using namespace conicarr;
using namespace conicarr::detail;

namespace {

// Checks the finished angle and depth tables by checksum, by single cells and by the set of values
// they hold, then the sample series and the generator. The table tests only read builtTables(), by
// column and row through the two helpers or by flat index. The generator tests fill tables of
// their own and take builtTables() as the reference. Angles count 256 units to a turn: about the
// centre cell (160, 100), 0 points down the screen, 64 right, 128 up and 192 left.
int angleAt(int x, int y)
{
    return builtTables().angle[cellIndex(x, y)];
}
int depthAt(int x, int y)
{
    return builtTables().depth[cellIndex(x, y)];
}

TEST(ConicTables, MatchTheirCrc32)
{
    // A checksum shows that some cell changed but not which; the tests below narrow that down.
    EXPECT_EQ(crc32Of(builtTables().angle), angleTableCrc);
    EXPECT_EQ(crc32Of(builtTables().depth), depthTableCrc);
}

TEST(ConicTables, HoldTheKnownFinishedCells)
{
    struct Case {
        int x, y, angle, depth;
    };
    const Case cases[] = {
        {160, 100, 63, 0},   {161, 100, 64, 26},   {159, 100, 255, 0},  {160, 101, 31, 13},  {160, 99, 128, 0},
        {159, 99, 192, 0},   {0, 0, 169, 198},     {319, 0, 87, 198},   {0, 199, 214, 198},  {319, 199, 41, 198},
        {160, 0, 128, 174},  {160, 199, 0, 174},   {0, 100, 192, 192},  {319, 100, 64, 191}, {200, 150, 27, 157},
        {100, 50, 164, 164}, {240, 30, 93, 176},   {80, 170, 221, 176}, {300, 180, 42, 192}, {20, 20, 171, 192},
        {160, 150, 0, 148},  {100, 100, 192, 154},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cell (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        EXPECT_EQ(angleAt(c.x, c.y), c.angle);
        EXPECT_EQ(depthAt(c.x, c.y), c.depth);
    }
}

// The quarter-turn rays fall just short of the axes, since 3.14159265 < pi.
TEST(ConicTables, QuarterTurnRaysLieBesideTheAxes)
{
    for (int x = 0; x <= 159; ++x)
        EXPECT_EQ(angleAt(x, 99), 192) << "row 99, column " << x;
    // Starts at 161 because the centre cell itself holds 63.
    for (int x = 161; x <= 319; ++x)
        EXPECT_EQ(angleAt(x, 100), 64) << "row 100, column " << x;
    for (int y = 0; y <= 99; ++y)
        EXPECT_EQ(angleAt(160, y), 128) << "column 160, row " << y;
    // 255 is the last unit before the turn wraps to 0, so this column borders the downward
    // direction from its other side.
    for (int y = 100; y <= 199; ++y)
        EXPECT_EQ(angleAt(159, y), 255) << "column 159, row " << y;
    // Below the centre each cell keeps the last direction reaching it.
    EXPECT_EQ(angleAt(160, 101), 31);
    EXPECT_EQ(angleAt(160, 199), 0);
    // With 31 at row 101 and 0 at row 199 fixed above, this makes the angle fall from one to the
    // other without ever rising.
    for (int y = 102; y <= 199; ++y)
        EXPECT_LE(angleAt(160, y), angleAt(160, y - 1)) << "column 160, row " << y;
}

TEST(ConicTables, HoldEveryAngleAndDepthsUpTo198)
{
    std::bitset<256> angles, depths;
    for (std::size_t i = 0; i < tableCells; ++i) {
        angles.set(builtTables().angle[i]);
        depths.set(builtTables().depth[i]);
    }
    EXPECT_EQ(angles.count(), 256u);
    // Of the 199 values from 0 to 198, 50 therefore occur in no cell.
    EXPECT_EQ(depths.count(), 149u);
    EXPECT_TRUE(depths[0]);
    EXPECT_TRUE(depths[198]);
    for (int v = 199; v < 256; ++v)
        EXPECT_FALSE(depths[static_cast<std::size_t>(v)]) << "depth " << v;
}

// The depth index is a running single-precision sum, not k / 5.
TEST(SampleSeries, DepthIndexFollowsTheRunningSum)
{
    const auto& depth = conicSampleSeries.depth;
    struct Case {
        int k, depth;
    };
    // Sample 25 gives 4 where 25 / 5 is 5, and sample 1000 gives 199 rather than 200.
    for (const Case& c : {Case{5, 1}, Case{10, 2}, Case{25, 4}, Case{1000, 199}, Case{1002, 200}})
        EXPECT_EQ(depth[static_cast<std::size_t>(c.k)], c.depth) << "sample " << c.k;

    struct First {
        int depth, k;
    };
    for (const First f : {First{1, 5}, First{10, 51}, First{100, 501}, First{200, 1001}}) {
        // A depth that never occurs yields end(), so the difference is the series length and the
        // check fails.
        const auto at = std::find(depth.begin(), depth.end(), f.depth);
        EXPECT_EQ(at - depth.begin(), f.k) << "depth " << f.depth;
    }

    int below = 0;
    for (int k = 0; k < samplesPerDirection; ++k) {
        const int index = depth[static_cast<std::size_t>(k)];
        EXPECT_LE(index, k / 5) << "sample " << k;
        // Adds one for each sample that lags: sample 25 counts (4 < 5), sample 10 does not (2 =
        // 2).
        below += index < k / 5;
    }
    EXPECT_EQ(below, 139);
}

// The generator writes every cell, so what the tables held before is gone.
TEST(BuildConicTables, OverwritesEveryCell)
{
    static ConicTables dirty;
    // 0xEE is 238, above the greatest depth of 198, so a depth cell left unwritten cannot match.
    std::memset(&dirty, 0xEE, sizeof dirty);
    buildConicTables(dirty);
    EXPECT_EQ(std::memcmp(dirty.angle, builtTables().angle, tableCells), 0);
    EXPECT_EQ(std::memcmp(dirty.depth, builtTables().depth, tableCells), 0);
}

// Each direction is reported once, in order, and the last report comes when
// the tables are finished.
TEST(BuildConicTables, ReportsEachDirectionAndTheLastWhenDone)
{
    static ConicTables tables;
    std::memset(&tables, 0, sizeof tables);
    std::vector<int> reported;
    bool finishedAtLast = false;
    auto record = [&](int direction) {
        reported.push_back(direction);
        // Compares inside the callback, since after the return it would be too late to tell
        // whether the last report came before the final writes.
        if (direction == 2047)
            finishedAtLast = std::memcmp(&tables, &builtTables(), sizeof tables) == 0;
    };
    buildConicTables(tables, reportTo(record));
    // Must stop the test on a wrong count, because the loop below indexes 2048 entries.
    ASSERT_EQ(reported.size(), 2048u);
    for (int a = 0; a < 2048; ++a)
        ASSERT_EQ(reported[static_cast<std::size_t>(a)], a);
    EXPECT_TRUE(finishedAtLast);
}

}  // namespace
