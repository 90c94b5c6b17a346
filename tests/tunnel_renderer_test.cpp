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

// The shaped rule: column (angle * repeats + turn + depth * twist) & 255,
// row (depth * rowsPerDepth + move) & 255, of cell (x, y).
std::size_t texelAt(const ConicTables& t, const TunnelView& view, const TunnelShape& shape, int x, int y)
{
    const std::size_t cell = cellIndex(x, y);
    const long long depth = t.depth[cell];
    const int row = wrap(depth * view.rowsPerDepth + view.move);
    const int column = wrap(static_cast<long long>(t.angle[cell]) * shape.repeats + view.turn + depth * shape.twist);
    return static_cast<std::size_t>(row) * textureSide + static_cast<std::size_t>(column);
}

// The cell a pixel shows, by the definition: the one under its centre.
int cellOf(int pixel, int pixels, int cells)
{
    return static_cast<int>((2LL * pixel + 1) * cells / (2LL * pixels));
}

// A frame drawn at (left, top) of a buffer of sentinels whose rows are
// left + width + padding pixels, with a row to spare below the frame.
struct Case {
    TunnelView view;
    TunnelShape shape;
    FrameSize size;
    int padding;
    int left, top;
};

// Whole factors square and not (the spreads' known factors 2 to 4, the
// general loop, the scalar spread past 16 columns, rows factors alone),
// stretched sizes wider, narrower, odd and of the common screens, an odd
// count of cell rows shown (the rows drawn a pair at a time), shapes
// and views that wrap every way, pitches with padding, sub-rectangles.
const Case cases[] = {
    {{0, 0, 1}, {}, {320, 200}, 0, 0, 0},
    {{37, 5, 1}, {}, {320, 200}, 13, 0, 0},
    {{-1, -1, 1}, {}, {960, 600}, 0, 0, 0},
    {{-300, 1000, 8}, {3, 0}, {320, 200}, 7, 0, 0},
    {{255, -4097, 8}, {1, 5}, {960, 600}, 5, 3, 2},
    {{INT_MAX, INT_MIN, 8}, {16, INT_MIN}, {320, 200}, 1, 0, 0},
    {{INT_MIN, INT_MAX, 1}, {2, -7}, {640, 400}, 3, 0, 0},
    {{77, -3, 255}, {1, 0}, {1280, 800}, 0, 0, 0},
    {{-9, 70000, -5}, {5, INT_MAX}, {1600, 1000}, 2, 0, 0},
    {{1234567, 89, 257}, {1, 0}, {2880, 1800}, 1, 0, 0},
    {{5, 6, 2}, {1, 1}, {1600, 1200}, 4, 1, 1},  // the crt pixel, 5 x 6
    {{3, 1, 1}, {7, -1}, {1280, 600}, 0, 0, 0},  // 4 across, 3 down
    {{0, 9, 3}, {1, 0}, {320, 800}, 3, 0, 0},    // rows alone
    {{8, 8, 8}, {2, 2}, {1920, 200}, 0, 2, 0},   // columns alone
    {{-2, 3, 1}, {1, 3}, {5440, 400}, 0, 0, 0},  // 17 across, past the spread patterns
    {{1, 2, 3}, {1, 0}, {1920, 1080}, 0, 0, 0},
    {{4, 5, 6}, {4, -3}, {1280, 720}, 16, 5, 3},
    {{7, 8, 9}, {1, 0}, {333, 211}, 1, 1, 1},
    {{10, 11, 1}, {1, 0}, {321, 199}, 0, 0, 0},
    {{12, 13, 1}, {3, 1}, {100, 50}, 5, 7, 9},
    {{14, 15, 1}, {1, 0}, {1, 1}, 0, 0, 0},
    {{16, 17, 1}, {1, 0}, {1, 500}, 2, 0, 0},
    {{18, 19, 1}, {1, 0}, {1001, 3}, 0, 0, 0},
    {{20, 21, 2}, {9, 100}, {641, 401}, 3, 2, 1},
    {{22, 23, 4}, {1, 0}, {960, 99}, 2, 1, 1},  // whole columns, an odd count of cell rows shown
};

std::string describe(const Case& c)
{
    return "turn " + std::to_string(c.view.turn) + ", move " + std::to_string(c.view.move) + ", rowsPerDepth " +
           std::to_string(c.view.rowsPerDepth) + ", repeats " + std::to_string(c.shape.repeats) + ", twist " +
           std::to_string(c.shape.twist) + ", " + std::to_string(c.size.width) + " x " + std::to_string(c.size.height) +
           ", padding " + std::to_string(c.padding) + ", at (" + std::to_string(c.left) + ", " + std::to_string(c.top) +
           ")";
}

// Draws each case with each supported path, draw(path, view, shape, size,
// pixels, pitch), into a buffer filled with a sentinel, and compares every
// pixel with expected(view, shape, x, y) of the cell it shows, and every
// other one with the sentinel.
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
                    cellPixels[cellIndex(x, y)] = expected(c.view, c.shape, x, y);
            const int width = c.size.width, height = c.size.height;
            const std::ptrdiff_t stride = c.left + width + c.padding;
            const int rows = c.top + height + 1;
            std::vector<Pixel> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows), sentinel);
            ASSERT_TRUE(draw(*path, c.view, c.shape, c.size, pixels.data() + c.top * stride + c.left,
                             RowPitch{stride * static_cast<std::ptrdiff_t>(sizeof(Pixel))}));
            std::vector<int> column(static_cast<std::size_t>(width));
            for (int px = 0; px < width; ++px)
                column[static_cast<std::size_t>(px)] = cellOf(px, width, screenColumns);
            int wrong = 0;
            for (int y = 0; y < rows && wrong < 5; ++y) {
                const int py = y - c.top;
                const bool inRows = py >= 0 && py < height;
                const int row = inRows ? cellOf(py, height, screenRows) : 0;
                for (std::ptrdiff_t x = 0; x < stride && wrong < 5; ++x) {
                    const int px = static_cast<int>(x) - c.left;
                    const bool inFrame = inRows && px >= 0 && px < width;
                    const Pixel got = pixels[static_cast<std::size_t>(y * stride + x)];
                    const Pixel want = inFrame ? cellPixels[cellIndex(column[static_cast<std::size_t>(px)], row)]
                                               : sentinel;
                    if (got != want) {
                        ADD_FAILURE() << "buffer pixel (" << x << ", " << y << "): " << +got << ", want " << +want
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
        [&](const TunnelPath& path, const TunnelView& view, const TunnelShape& shape, FrameSize size,
            std::uint32_t* pixels, RowPitch pitch) {
            return drawFrameWith(path, texels32Form, t, texture.data(), nullptr, view, shape, size, pixels, pitch);
        },
        [&](const TunnelView& view, const TunnelShape& shape, int x, int y) {
            return texture[texelAt(t, view, shape, x, y)];
        });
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
        [&](const TunnelPath& path, const TunnelView& view, const TunnelShape& shape, FrameSize size,
            std::uint8_t* pixels, RowPitch pitch) {
            return drawFrameWith(path, texels8Form, t, texture.data(), nullptr, view, shape, size, pixels, pitch);
        },
        [&](const TunnelView& view, const TunnelShape& shape, int x, int y) {
            return texture[texelAt(t, view, shape, x, y)];
        });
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
        [&](const TunnelPath& path, const TunnelView& view, const TunnelShape& shape, FrameSize size,
            std::uint8_t* pixels, RowPitch pitch) {
            return drawFrameWith(path, shaded8Form, t, texture.data(), shades.data(), view, shape, size, pixels, pitch);
        },
        [&](const TunnelView& view, const TunnelShape& shape, int x, int y) {
            return shades[t.depth[cellIndex(x, y)] * 256u + texture[texelAt(t, view, shape, x, y)]];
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
        [&](const TunnelPath& path, const TunnelView& view, const TunnelShape& shape, FrameSize size,
            std::uint32_t* pixels, RowPitch pitch) {
            return drawFrameWith(path, fogged32Form, t, texture.data(), shadeOfDepth.data(), view, shape, size, pixels,
                                 pitch);
        },
        [&](const TunnelView& view, const TunnelShape& shape, int x, int y) {
            return fogged(texture[texelAt(t, view, shape, x, y)], shadeOfDepth[t.depth[cellIndex(x, y)]]);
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
            ASSERT_TRUE(drawFrameWith(*path, fogged32Form, tables, texture.data(), shadeOfDepth.data(), TunnelView{},
                                      FrameScale{1}, pixels.data(), RowPitch{screenColumns * 4}));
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

// A null texture, shade table or frame: refused, nothing drawn, in each
// form, and the buffers that were given left as they were.
TEST(DrawTunnel, DrawsNothingWithANullBuffer)
{
    const std::vector<std::uint32_t> texture32(textureSide * textureSide, 7);
    const std::vector<std::uint8_t> texture8(textureSide * textureSide, 7);
    const std::vector<std::uint8_t> shades(256 * 256, 7);
    std::vector<std::uint32_t> pixels32(tableCells, 1);
    std::vector<std::uint8_t> pixels8(tableCells, 1);
    const ConicTables& t = scrambledTables();
    const TunnelView view;
    const FrameScale one{1};
    const RowPitch pitch8{screenColumns}, pitch32{screenColumns * 4};
    struct Null {
        const char* what;
        bool texture, shades, pixels;  // which is null
    };
    const Null nulls[] = {{"texture", true, false, false},
                          {"shades", false, true, false},
                          {"frame", false, false, true},
                          {"all three", true, true, true}};
    for (const Null& n : nulls) {
        SCOPED_TRACE(std::string("null ") + n.what);
        const std::uint32_t* tex32 = n.texture ? nullptr : texture32.data();
        const std::uint8_t* tex8 = n.texture ? nullptr : texture8.data();
        const std::uint8_t* shade = n.shades ? nullptr : shades.data();
        std::uint32_t* out32 = n.pixels ? nullptr : pixels32.data();
        std::uint8_t* out8 = n.pixels ? nullptr : pixels8.data();
        if (!n.shades) {
            EXPECT_FALSE(drawTunnel(t, tex32, view, one, out32, pitch32));
            EXPECT_FALSE(drawTunnel(t, tex8, view, one, out8, pitch8));
        }
        EXPECT_FALSE(drawTunnel(t, tex8, shade, view, one, out8, pitch8));
        EXPECT_FALSE(drawTunnel(t, tex32, shade, view, one, out32, pitch32));
        EXPECT_EQ(pixels32, std::vector<std::uint32_t>(tableCells, 1));
        EXPECT_EQ(pixels8, std::vector<std::uint8_t>(tableCells, 1));
    }
}

// The frames drawScaled(pixels, pitch) and drawShaped(pixels, pitch) draw at
// the scale, which must be the same bytes.
template <typename Pixel, typename Scaled, typename Shaped>
void expectSameFrames(int scale, Scaled drawScaled, Shaped drawShaped)
{
    const std::size_t count = tableCells * static_cast<std::size_t>(scale * scale);
    const RowPitch pitch{screenColumns * scale * static_cast<std::ptrdiff_t>(sizeof(Pixel))};
    std::vector<Pixel> scaled(count, 0), shaped(count, 1);
    ASSERT_TRUE(drawScaled(scaled.data(), pitch));
    ASSERT_TRUE(drawShaped(shaped.data(), pitch));
    EXPECT_EQ(scaled, shaped);
}

// The shaped overloads with repeats 1 and twist 0 at whole factors draw the
// frames of the overloads before them, bit for bit, in every form.
TEST(DrawTunnel, AnUnshapedFrameIsTheScaledOne)
{
    const std::vector<std::uint32_t> texture32 = distinctTexels();
    std::vector<std::uint8_t> texture8(textureSide * textureSide), shades(256 * 256);
    std::mt19937 random(5);
    for (std::uint8_t& texel : texture8)
        texel = static_cast<std::uint8_t>(random());
    for (std::uint8_t& shade : shades)
        shade = static_cast<std::uint8_t>(random());
    const ConicTables& t = scrambledTables();
    const TunnelView view{-77, 12345, 3};
    const TunnelShape plain;
    for (int scale : {1, 2, 5}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const FrameScale s{scale};
        const FrameFactors f{scale, scale};
        using P32 = std::uint32_t*;
        using P8 = std::uint8_t*;
        expectSameFrames<std::uint32_t>(
            scale, [&](P32 out, RowPitch pitch) { return drawTunnel(t, texture32.data(), view, s, out, pitch); },
            [&](P32 out, RowPitch pitch) { return drawTunnel(t, texture32.data(), view, plain, f, out, pitch); });
        expectSameFrames<std::uint8_t>(
            scale, [&](P8 out, RowPitch pitch) { return drawTunnel(t, texture8.data(), view, s, out, pitch); },
            [&](P8 out, RowPitch pitch) { return drawTunnel(t, texture8.data(), view, plain, f, out, pitch); });
        const std::uint8_t* shade = shades.data();
        expectSameFrames<std::uint8_t>(
            scale, [&](P8 out, RowPitch pitch) { return drawTunnel(t, texture8.data(), shade, view, s, out, pitch); },
            [&](P8 out, RowPitch pitch) { return drawTunnel(t, texture8.data(), shade, view, plain, f, out, pitch); });
        expectSameFrames<std::uint32_t>(
            scale, [&](P32 out, RowPitch pitch) { return drawTunnel(t, texture32.data(), shade, view, s, out, pitch); },
            [&](P32 out, RowPitch pitch) {
                return drawTunnel(t, texture32.data(), shade, view, plain, f, out, pitch);
            });
    }
}

// A size, shape, pitch or buffer that makes no frame: refused in every
// shaped form, the buffer left as it was. The buffer holds the largest
// frame tried, so that a draw that went ahead would show in it.
TEST(DrawTunnel, ShapedFramesDrawNothingWhereThereIsNoFrame)
{
    const std::vector<std::uint32_t> texture32(textureSide * textureSide, 7);
    const std::vector<std::uint8_t> texture8(textureSide * textureSide, 7);
    struct Refused {
        const char* what;
        TunnelShape shape;
        FrameSize size;
        std::ptrdiff_t pitchPixels;  // in pixels; a stray byte added when odd is asked
        bool betweenPixels;
    };
    const Refused refused[] = {
        {"no width", {}, {0, 200}, 320, false},
        {"no height", {}, {320, 0}, 320, false},
        {"a negative width", {}, {-320, 200}, 320, false},
        {"a negative height", {}, {320, INT_MIN}, 320, false},
        {"repeats 0", {0, 0}, {320, 200}, 320, false},
        {"repeats 17", {17, 0}, {320, 200}, 320, false},
        {"negative repeats", {-1, 0}, {320, 200}, 320, false},
        {"a pitch a pixel short", {}, {333, 20}, 332, false},
        {"a pitch of no pixels", {}, {1, 1}, 0, false},
        {"a negative pitch", {}, {10, 10}, -10, false},
        {"a pitch between pixels", {}, {100, 10}, 100, true},
        {"whole factors of 0", {}, frameSizeOf(FrameFactors{0, 1}), 320, false},
        {"whole factors too large for an int", {}, frameSizeOf(FrameFactors{INT_MAX, 1}), 320, false},
    };
    std::vector<std::uint32_t> pixels32(4 * tableCells, 1);
    std::vector<std::uint8_t> pixels8(4 * tableCells, 1);
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        const RowPitch pitch32{r.pitchPixels * 4 + (r.betweenPixels ? 2 : 0)};
        const RowPitch pitch8{r.pitchPixels};
        EXPECT_FALSE(
            drawTunnel(scrambledTables(), texture32.data(), TunnelView{}, r.shape, r.size, pixels32.data(), pitch32));
        EXPECT_FALSE(drawTunnel(scrambledTables(), texture32.data(), texture8.data(), TunnelView{}, r.shape, r.size,
                                pixels32.data(), pitch32));
        if (!r.betweenPixels) {
            EXPECT_FALSE(
                drawTunnel(scrambledTables(), texture8.data(), TunnelView{}, r.shape, r.size, pixels8.data(), pitch8));
            EXPECT_FALSE(drawTunnel(scrambledTables(), texture8.data(), texture8.data(), TunnelView{}, r.shape, r.size,
                                    pixels8.data(), pitch8));
        }
        EXPECT_EQ(pixels32, std::vector<std::uint32_t>(pixels32.size(), 1));
        EXPECT_EQ(pixels8, std::vector<std::uint8_t>(pixels8.size(), 1));
    }
    // And the null buffers, in the shaped forms too.
    const FrameSize size{320, 200};
    const RowPitch pitch32{320 * 4}, pitch8{320};
    EXPECT_FALSE(drawTunnel(scrambledTables(), static_cast<const std::uint32_t*>(nullptr), TunnelView{}, TunnelShape{},
                            size, pixels32.data(), pitch32));
    EXPECT_FALSE(drawTunnel(scrambledTables(), texture8.data(), TunnelView{}, TunnelShape{}, size,
                            static_cast<std::uint8_t*>(nullptr), pitch8));
    EXPECT_FALSE(drawTunnel(scrambledTables(), texture8.data(), nullptr, TunnelView{}, TunnelShape{}, size,
                            pixels8.data(), pitch8));
    EXPECT_FALSE(drawTunnel(scrambledTables(), texture32.data(), nullptr, TunnelView{}, TunnelShape{}, size,
                            pixels32.data(), pitch32));
    EXPECT_EQ(pixels32, std::vector<std::uint32_t>(pixels32.size(), 1));
    EXPECT_EQ(pixels8, std::vector<std::uint8_t>(pixels8.size(), 1));
}

TEST(FrameSizeOf, IsTheWholeFactorsFrameOrNone)
{
    static_assert(frameSizeOf(FrameFactors{1, 1}).width == 320 && frameSizeOf(FrameFactors{1, 1}).height == 200);
    static_assert(frameSizeOf(FrameFactors{5, 6}).width == 1600 && frameSizeOf(FrameFactors{5, 6}).height == 1200);
    static_assert(frameSizeOf(FrameFactors{0, 6}).width == 0 && frameSizeOf(FrameFactors{5, -1}).height == 0);
    // The largest whole factors an int holds, and one past them.
    static_assert(frameSizeOf(FrameFactors{INT_MAX / 320, 1}).width == INT_MAX / 320 * 320);
    static_assert(frameSizeOf(FrameFactors{INT_MAX / 320 + 1, 1}).width == 0);
    static_assert(frameSizeOf(FrameFactors{1, INT_MAX / 200 + 1}).height == 0);
}

// Each fit and pixel shape by its rule, worked by hand; and a frame drawn
// where a placement says, into a buffer of sentinels, touches nothing
// outside the placement.
TEST(PlaceFrame, GivesTheLargestFrameOfTheFitCentred)
{
    struct Placed {
        int width, height;
        PixelShape shape;
        FrameFit fit;
        FramePlacement want;
    };
    const Placed placed[] = {
        {1920, 1080, PixelShape::square, FrameFit::wholeFactors, {160, 40, {1600, 1000}}},
        {640, 400, PixelShape::square, FrameFit::wholeFactors, {0, 0, {640, 400}}},
        {959, 1000, PixelShape::square, FrameFit::wholeFactors, {159, 300, {640, 400}}},
        {319, 200, PixelShape::square, FrameFit::wholeFactors, {0, 0, {0, 0}}},
        {320, 199, PixelShape::crt, FrameFit::wholeFactors, {0, 0, {0, 0}}},
        {320, 200, PixelShape::crt, FrameFit::wholeFactors, {0, 0, {320, 200}}},
        {1600, 1200, PixelShape::crt, FrameFit::wholeFactors, {0, 0, {1600, 1200}}},
        {1920, 1080, PixelShape::crt, FrameFit::wholeFactors, {320, 40, {1280, 1000}}},  // 4 x 5
        {640, 1200, PixelShape::crt, FrameFit::wholeFactors, {0, 400, {640, 400}}},      // 2 x 2
        {1000, 800, PixelShape::crt, FrameFit::wholeFactors, {20, 0, {960, 800}}},       // 3 x 4
        {1920, 1080, PixelShape::square, FrameFit::fit, {96, 0, {1728, 1080}}},
        {1920, 1080, PixelShape::crt, FrameFit::fit, {240, 0, {1440, 1080}}},
        {1000, 1000, PixelShape::square, FrameFit::fit, {0, 187, {1000, 625}}},
        {1001, 1000, PixelShape::crt, FrameFit::fit, {0, 125, {1001, 750}}},
        {1, 1, PixelShape::square, FrameFit::fit, {0, 0, {0, 0}}},
        {1921, 1081, PixelShape::crt, FrameFit::stretch, {0, 0, {1921, 1081}}},
        {0, 100, PixelShape::square, FrameFit::stretch, {0, 0, {0, 0}}},
        {100, -1, PixelShape::square, FrameFit::fit, {0, 0, {0, 0}}},
        {INT_MAX, INT_MAX, PixelShape::square, FrameFit::fit, {0, 402653184, {INT_MAX, 1342177279}}},
    };
    const std::vector<std::uint8_t> texture(textureSide * textureSide, 7);
    for (const Placed& p : placed) {
        SCOPED_TRACE(std::to_string(p.width) + " x " + std::to_string(p.height) + ", shape " +
                     std::to_string(static_cast<int>(p.shape)) + ", fit " + std::to_string(static_cast<int>(p.fit)));
        const FramePlacement got = placeFrame(p.width, p.height, p.shape, p.fit);
        EXPECT_EQ(got.x, p.want.x);
        EXPECT_EQ(got.y, p.want.y);
        EXPECT_EQ(got.size.width, p.want.size.width);
        EXPECT_EQ(got.size.height, p.want.size.height);
        if (got.size.width < 1 || p.width > 4000 || p.height > 4000)
            continue;
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), 0);
        ASSERT_TRUE(drawTunnel(scrambledTables(), texture.data(), TunnelView{}, TunnelShape{}, got.size,
                               buffer.data() + static_cast<std::ptrdiff_t>(got.y) * p.width + got.x,
                               RowPitch{p.width}));
        int outside = 0, inside = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const bool in = x >= got.x && x < got.x + got.size.width && y >= got.y && y < got.y + got.size.height;
                (in ? inside : outside) += buffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                                                  static_cast<std::size_t>(x)] == (in ? 7 : 0);
            }
        EXPECT_EQ(inside, got.size.width * got.size.height);
        EXPECT_EQ(outside, p.width * p.height - got.size.width * got.size.height);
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
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")) {
        EXPECT_TRUE(has("avx512"));
    }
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
                std::to_string(o.frames) + " frames differ, the first at " + std::to_string(o.size.width) + " x " +
                std::to_string(o.size.height) + " from pixel (" + std::to_string(o.x) + ", " + std::to_string(o.y) +
                ")");
        },
        &outcomes);
    EXPECT_EQ(failing, 0);
    EXPECT_EQ(outcomes.size(), static_cast<std::size_t>(supportedTunnelPaths().count - 1) * 4);
    for (const std::string& outcome : outcomes)
        EXPECT_NE(outcome.find(": 0 of"), std::string::npos) << outcome;
}

}  // namespace
