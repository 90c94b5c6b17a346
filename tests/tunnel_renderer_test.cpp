// drawTunnel against the rule it promises, pixel by pixel, with every
// renderer path this processor supports: the texel at (angle + turn,
// depth * rowsPerDepth + move) of the cell the pixel enlarges, both wrapped
// to 0..255, shaded or fogged by the cell's depth in those forms, and
// nothing written outside the frame. Then every vector path against the
// scalar path, frame for frame, and the check that each path the processor
// can run is among them.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <conicarr/tunnel_renderer.h>
#include "internal/renderer_check.h"

using namespace conicarr;
using namespace conicarr::detail;

namespace {

// Tables of every byte value, depths above the 198 real tables reach
// included, in no order a row-or-column mix-up would survive.
const ConicTables& scrambledTables()
{
    static const ConicTables tables = [] {
        ConicTables t{};
        std::mt19937 random(12345);
        for (std::size_t i = 0; i < tableCells; ++i) {
            t.angle[i] = static_cast<std::uint8_t>(random());
            t.depth[i] = static_cast<std::uint8_t>(random());
        }
        return t;
    }();
    return tables;
}

// A value mod 256 by plain arithmetic, as far from the renderer's unsigned
// wrap as can be: 64 bits, and the remainder made non-negative.
int wrap(long long v)
{
    return static_cast<int>(((v % textureSide) + textureSide) % textureSide);
}

std::size_t texelAt(const ConicTables& t, const TunnelView& view, int x, int y)
{
    const std::size_t cell = cellIndex(x, y);
    const int row = wrap(static_cast<long long>(t.depth[cell]) * view.rowsPerDepth + view.move);
    const int column = wrap(static_cast<long long>(t.angle[cell]) + view.turn);
    return static_cast<std::size_t>(row) * textureSide + static_cast<std::size_t>(column);
}

struct Case {
    TunnelView view;
    int scale;
    int padding;  // stride - width, in pixels
};

// Scales 1 to 5 and 9: the vector paths' spreads and the scalar path's
// word stores, below 8 bytes a cell and above.
const Case cases[] = {
    {{0, 0, 1}, 1, 0},       {{37, 5, 1}, 1, 13},           {{-1, -1, 1}, 3, 0},           {{-300, 1000, 8}, 1, 7},
    {{255, -4097, 8}, 3, 5}, {{INT_MAX, INT_MIN, 8}, 1, 1}, {{INT_MIN, INT_MAX, 1}, 2, 3}, {{77, -3, 255}, 4, 0},
    {{-9, 70000, -5}, 5, 2}, {{1234567, 89, 257}, 9, 1},
};

std::string describe(const Case& c)
{
    return "turn " + std::to_string(c.view.turn) + ", move " + std::to_string(c.view.move) + ", rowsPerDepth " +
           std::to_string(c.view.rowsPerDepth) + ", scale " + std::to_string(c.scale) + ", padding " +
           std::to_string(c.padding);
}

// Draws each case with each supported path, draw(path, view, scale, pixels,
// pitch), into a buffer filled with a sentinel, with a row to spare below
// the frame, and compares every pixel with expected(view, x, y) of its cell.
template <typename Pixel, typename Draw, typename Expected>
void checkCases(Pixel sentinel, Draw draw, Expected expected)
{
    std::vector<Pixel> cellPixels(tableCells);
    for (const TunnelPath* path : supportedTunnelPaths()) {
        SCOPED_TRACE(std::string("renderer path ") + path->name);
        for (const Case& c : cases) {
            SCOPED_TRACE(describe(c));
            for (int y = 0; y < screenRows; ++y)
                for (int x = 0; x < screenColumns; ++x)
                    cellPixels[cellIndex(x, y)] = expected(c.view, x, y);
            const int width = screenColumns * c.scale;
            const int height = screenRows * c.scale;
            const std::ptrdiff_t stride = width + c.padding;
            std::vector<Pixel> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height + 1),
                                      sentinel);
            ASSERT_TRUE(draw(*path, c.view, FrameScale{c.scale}, pixels.data(),
                             RowPitch{stride * static_cast<std::ptrdiff_t>(sizeof(Pixel))}));
            int wrong = 0;
            for (int py = 0; py <= height && wrong < 5; ++py) {
                for (int px = 0; px < stride && wrong < 5; ++px) {
                    const Pixel got = pixels[static_cast<std::size_t>(py * stride + px)];
                    const bool inFrame = py < height && px < width;
                    const Pixel want = inFrame ? cellPixels[cellIndex(px / c.scale, py / c.scale)] : sentinel;
                    if (got != want) {
                        ADD_FAILURE() << "pixel (" << px << ", " << py << "): " << +got << ", want " << +want
                                      << (inFrame ? "" : " (outside the frame, left as it was)");
                        ++wrong;
                    }
                }
            }
        }
    }
}

// Every texel its own value, so any wrong texel shows.
std::vector<std::uint32_t> distinctTexels()
{
    std::vector<std::uint32_t> texture(textureSide * textureSide);
    for (std::size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<std::uint32_t>(i) * 2654435761u;
    return texture;
}

TEST(DrawTunnel, ThirtyTwoBitTexelsFollowTheRule)
{
    const std::vector<std::uint32_t> texture = distinctTexels();
    const ConicTables& t = scrambledTables();
    checkCases(
        std::uint32_t{0xDEADBEEF},
        [&](const TunnelPath& path, const TunnelView& view, FrameScale scale, std::uint32_t* pixels, RowPitch pitch) {
            return drawFrameWith(path, t, texture.data(), view, scale, pixels, pitch);
        },
        [&](const TunnelView& view, int x, int y) { return texture[texelAt(t, view, x, y)]; });
}

TEST(DrawTunnel, EightBitTexelsFollowTheRule)
{
    std::vector<std::uint8_t> texture(textureSide * textureSide);
    std::mt19937 random(99);
    for (std::uint8_t& texel : texture)
        texel = static_cast<std::uint8_t>(random() % 255);  // never 255, the sentinel
    const ConicTables& t = scrambledTables();
    checkCases(
        std::uint8_t{255},
        [&](const TunnelPath& path, const TunnelView& view, FrameScale scale, std::uint8_t* pixels, RowPitch pitch) {
            return drawFrameWith(path, t, texture.data(), view, scale, pixels, pitch);
        },
        [&](const TunnelView& view, int x, int y) { return texture[texelAt(t, view, x, y)]; });
}

// Shaded, the texel picks a column of the shade table and the cell's own
// depth its row; the texture row, which moves, has no say.
TEST(DrawTunnel, ShadedEightBitTexelsTakeTheirCellsDepth)
{
    std::vector<std::uint8_t> texture(textureSide * textureSide);
    std::vector<std::uint8_t> shades(256 * 256);
    std::mt19937 random(7);
    for (std::uint8_t& texel : texture)
        texel = static_cast<std::uint8_t>(random());
    for (std::uint8_t& shade : shades)
        shade = static_cast<std::uint8_t>(random() % 255);
    const ConicTables& t = scrambledTables();
    checkCases(
        std::uint8_t{255},
        [&](const TunnelPath& path, const TunnelView& view, FrameScale scale, std::uint8_t* pixels, RowPitch pitch) {
            return drawFrameWith(path, t, texture.data(), shades.data(), view, scale, pixels, pitch);
        },
        [&](const TunnelView& view, int x, int y) {
            return shades[t.depth[cellIndex(x, y)] * 256u + texture[texelAt(t, view, x, y)]];
        });
}

// The fog's rule as the header states it: the three low bytes c scaled to
// (c * s + 127) / 255 by the cell's depth's shade s, the high byte kept.
std::uint32_t fogged(std::uint32_t texel, unsigned shade)
{
    const auto scaled = [&](int shift) { return (((texel >> shift) & 255u) * shade + 127u) / 255u << shift; };
    return (texel & 0xFF000000u) | scaled(16) | scaled(8) | scaled(0);
}

TEST(DrawTunnel, FoggedThirtyTwoBitTexelsTakeTheirCellsDepth)
{
    const std::vector<std::uint32_t> texture = distinctTexels();
    std::vector<std::uint8_t> shadeOfDepth(256);
    std::mt19937 random(3);
    for (std::uint8_t& shade : shadeOfDepth)
        shade = static_cast<std::uint8_t>(random());
    shadeOfDepth[0] = 0;
    shadeOfDepth[1] = 255;
    const ConicTables& t = scrambledTables();
    checkCases(
        std::uint32_t{0xDEADBEEF},
        [&](const TunnelPath& path, const TunnelView& view, FrameScale scale, std::uint32_t* pixels, RowPitch pitch) {
            return drawFrameWith(path, t, texture.data(), shadeOfDepth.data(), view, scale, pixels, pitch);
        },
        [&](const TunnelView& view, int x, int y) {
            return fogged(texture[texelAt(t, view, x, y)], shadeOfDepth[t.depth[cellIndex(x, y)]]);
        });
}

// Every byte value at every shade, in each of the three bytes, with the
// high byte every value too: cell i has depth i / 256 and angle i % 256, so
// with rowsPerDepth 1 it reads texel i, whose bytes are its angle (the high
// one its depth); two frames, the shades of depth d being d and then d + 6,
// meet the 250 depths the cells hold with all 256 shades.
TEST(DrawTunnel, FogScalesEveryByteByEveryShadeExactly)
{
    static ConicTables tables;
    for (std::size_t i = 0; i < tableCells; ++i) {
        tables.angle[i] = static_cast<std::uint8_t>(i % 256);
        tables.depth[i] = static_cast<std::uint8_t>(i / 256);
    }
    std::vector<std::uint32_t> texture(textureSide * textureSide);
    for (std::size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<std::uint32_t>((i / 256) << 24 | (i % 256) * 0x010101u);
    std::vector<std::uint32_t> pixels(tableCells);
    for (const TunnelPath* path : supportedTunnelPaths()) {
        SCOPED_TRACE(std::string("renderer path ") + path->name);
        for (unsigned offset : {0u, 6u}) {
            std::vector<std::uint8_t> shadeOfDepth(256);
            for (unsigned d = 0; d < 256; ++d)
                shadeOfDepth[d] = static_cast<std::uint8_t>(std::min(d + offset, 255u));
            ASSERT_TRUE(drawFrameWith(*path, tables, texture.data(), shadeOfDepth.data(), TunnelView{}, FrameScale{1},
                                      pixels.data(), RowPitch{screenColumns * 4}));
            int wrong = 0;
            for (std::size_t i = 0; i < tableCells && wrong < 5; ++i) {
                const std::uint32_t want = fogged(texture[i], shadeOfDepth[i / 256]);
                if (pixels[i] != want) {
                    ADD_FAILURE() << "byte " << i % 256 << " at shade " << +shadeOfDepth[i / 256] << ": " << std::hex
                                  << pixels[i] << ", want " << want;
                    ++wrong;
                }
            }
        }
    }
}

// A scale below 1, or a pitch that is shorter than a row of the frame or
// falls between two pixels, has no frame to draw: the call says so and the
// buffer is left as it was. The buffer holds the frame at the largest pitch
// tried, so that a draw that went ahead would show in it, not beyond it.
TEST(DrawTunnel, DrawsNothingForAScaleOrPitchWithNoFrame)
{
    const std::vector<std::uint32_t> texture32(textureSide * textureSide, 7);
    const std::vector<std::uint8_t> texture8(textureSide * textureSide, 7);
    struct Refused {
        int scale;
        std::ptrdiff_t pitch8;  // bytes, for the 8-bit frames
        std::ptrdiff_t pitch32;
    };
    const Refused refused[] = {
        {0, 320, 1280},
        {-1, 320, 1280},
        {INT_MIN, 320, 1280},
        {INT_MAX, 320, 1280},  // a row of 320 * INT_MAX pixels overflows an int
        {1, 319, 1276},
        {2, 639, 2556},
        {1, 0, 0},
        {1, -320, -1280},
        {1, PTRDIFF_MIN, PTRDIFF_MIN},
        // Between two 32-bit pixels: no 8-bit frame can be.
        {1, 319, 1281},
        {1, 319, 1283},
        {2, 639, 2562},
    };
    std::vector<std::uint32_t> pixels32(2 * 2 * tableCells);
    std::vector<std::uint8_t> pixels8(2 * 2 * tableCells);
    for (const Refused& r : refused) {
        SCOPED_TRACE("scale " + std::to_string(r.scale) + ", pitch " + std::to_string(r.pitch8) + " and " +
                     std::to_string(r.pitch32));
        pixels32.assign(pixels32.size(), 1);
        pixels8.assign(pixels8.size(), 1);
        EXPECT_FALSE(drawTunnel(scrambledTables(), texture32.data(), TunnelView{}, FrameScale{r.scale}, pixels32.data(),
                                RowPitch{r.pitch32}));
        EXPECT_FALSE(drawTunnel(scrambledTables(), texture8.data(), TunnelView{}, FrameScale{r.scale}, pixels8.data(),
                                RowPitch{r.pitch8}));
        EXPECT_FALSE(drawTunnel(scrambledTables(), texture8.data(), texture8.data(), TunnelView{}, FrameScale{r.scale},
                                pixels8.data(), RowPitch{r.pitch8}));
        EXPECT_FALSE(drawTunnel(scrambledTables(), texture32.data(), texture8.data(), TunnelView{}, FrameScale{r.scale},
                                pixels32.data(), RowPitch{r.pitch32}));
        EXPECT_EQ(pixels32, std::vector<std::uint32_t>(pixels32.size(), 1));
        EXPECT_EQ(pixels8, std::vector<std::uint8_t>(pixels8.size(), 1));
    }
}

// drawTunnel draws with the fastest path the processor supports.
TEST(TunnelPaths, DrawTunnelTakesTheFastestSupported)
{
    const TunnelPathList paths = supportedTunnelPaths();
    ASSERT_GE(paths.count, 1);
    EXPECT_EQ(paths.unit[0], &scalarPath);
    EXPECT_EQ(&bestTunnelPath(), paths.unit[paths.count - 1]);
}

// A path the processor can run, as the compiler's own probe sees it, is
// among those the tests above ran: none is skipped unseen.
TEST(TunnelPaths, EveryPathTheProcessorCanRunIsTested)
{
    std::vector<std::string> names;
    for (const TunnelPath* path : supportedTunnelPaths())
        names.push_back(path->name);
    const auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_TRUE(has("avx2"));
    }
    if (__builtin_cpu_supports("sse4.1")) {
        EXPECT_TRUE(has("sse4.1"));
    }
#elif defined(__aarch64__)
    EXPECT_TRUE(has("neon"));
#endif
}

// The renderer check the standalone renderer check runs too.
TEST(TunnelPaths, EachDrawsTheScalarPathsFrames)
{
    std::vector<std::string> outcomes;
    const int failing = checkEverySupportedPath(
        [](const PathOutcome& o, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(
                std::string(o.path->name) + ", " + o.form + ": " + std::to_string(o.differing) + " of " +
                std::to_string(o.frames) + " frames differ, the first at scale " + std::to_string(o.scale) +
                " from pixel (" + std::to_string(o.x) + ", " + std::to_string(o.y) + ")");
        },
        &outcomes);
    EXPECT_EQ(failing, 0);
    EXPECT_EQ(outcomes.size(), static_cast<std::size_t>(supportedTunnelPaths().count - 1) * 4);
    for (const std::string& outcome : outcomes)
        EXPECT_NE(outcome.find(": 0 of"), std::string::npos) << outcome;
}

}  // namespace
