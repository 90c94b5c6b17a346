// drawTunnel against the rule it promises, pixel by pixel: the texel at
// (angle + turn, depth * rowsPerDepth + move) of the cell the pixel enlarges,
// both wrapped to 0..255, and nothing written outside the frame.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <conicarr/tunnel_renderer.h>

using namespace conicarr;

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

const Case cases[] = {
    {{0, 0, 1}, 1, 0},       {{37, 5, 1}, 1, 13},           {{-1, -1, 1}, 3, 0},           {{-300, 1000, 8}, 1, 7},
    {{255, -4097, 8}, 3, 5}, {{INT_MAX, INT_MIN, 8}, 1, 1}, {{INT_MIN, INT_MAX, 1}, 2, 3},
};

std::string describe(const Case& c)
{
    return "turn " + std::to_string(c.view.turn) + ", move " + std::to_string(c.view.move) + ", rowsPerDepth " +
           std::to_string(c.view.rowsPerDepth) + ", scale " + std::to_string(c.scale) + ", padding " +
           std::to_string(c.padding);
}

// Draws each case into a buffer filled with a sentinel, with a row to spare
// below the frame, and compares every pixel with expected(x, y) of its cell.
template <typename Texel, typename Expected>
void checkCases(const std::vector<Texel>& texture, Texel sentinel, Expected expected)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c));
        const int width = screenColumns * c.scale;
        const int height = screenRows * c.scale;
        const std::ptrdiff_t stride = width + c.padding;
        std::vector<Texel> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height + 1), sentinel);
        ASSERT_TRUE(drawTunnel(scrambledTables(), texture.data(), c.view, FrameScale{c.scale}, pixels.data(),
                               RowPitch{stride * static_cast<std::ptrdiff_t>(sizeof(Texel))}));
        int wrong = 0;
        for (int py = 0; py <= height && wrong < 5; ++py) {
            for (int px = 0; px < stride && wrong < 5; ++px) {
                const Texel got = pixels[static_cast<std::size_t>(py * stride + px)];
                const bool inFrame = py < height && px < width;
                const Texel want = inFrame ? expected(c.view, px / c.scale, py / c.scale) : sentinel;
                if (got != want) {
                    ADD_FAILURE() << "pixel (" << px << ", " << py << "): " << +got << ", want " << +want
                                  << (inFrame ? "" : " (outside the frame, left as it was)");
                    ++wrong;
                }
            }
        }
    }
}

TEST(DrawTunnel, ThirtyTwoBitTexelsFollowTheRule)
{
    // Every texel its own value, so any wrong texel shows.
    std::vector<std::uint32_t> texture(textureSide * textureSide);
    for (std::size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<std::uint32_t>(i) * 2654435761u;
    const ConicTables& t = scrambledTables();
    checkCases(texture, std::uint32_t{0xDEADBEEF},
               [&](const TunnelView& view, int x, int y) { return texture[texelAt(t, view, x, y)]; });
}

TEST(DrawTunnel, EightBitTexelsFollowTheRule)
{
    std::vector<std::uint8_t> texture(textureSide * textureSide);
    std::mt19937 random(99);
    for (std::uint8_t& texel : texture)
        texel = static_cast<std::uint8_t>(random() % 255);  // never 255, the sentinel
    const ConicTables& t = scrambledTables();
    checkCases(texture, std::uint8_t{255},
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
    std::vector<std::uint8_t> pixels;
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c));
        const int width = screenColumns * c.scale;
        const std::ptrdiff_t stride = width + c.padding;
        pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(screenRows * c.scale + 1), 255);
        ASSERT_TRUE(
            drawTunnel(t, texture.data(), shades.data(), c.view, FrameScale{c.scale}, pixels.data(), RowPitch{stride}));
        int wrong = 0;
        for (std::size_t i = 0; i < pixels.size() && wrong < 5; ++i) {
            const int px = static_cast<int>(static_cast<std::ptrdiff_t>(i) % stride);
            const int py = static_cast<int>(static_cast<std::ptrdiff_t>(i) / stride);
            const bool inFrame = px < width && py < screenRows * c.scale;
            const int x = px / c.scale, y = py / c.scale;
            const int want = inFrame ? shades[t.depth[cellIndex(x, y)] * 256u + texture[texelAt(t, c.view, x, y)]]
                                     : 255;
            if (pixels[i] != want) {
                ADD_FAILURE() << "pixel (" << px << ", " << py << "): " << +pixels[i] << ", want " << want;
                ++wrong;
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
        EXPECT_EQ(pixels32, std::vector<std::uint32_t>(pixels32.size(), 1));
        EXPECT_EQ(pixels8, std::vector<std::uint8_t>(pixels8.size(), 1));
    }
}

}  // namespace
