#include "tunnel_frames.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "rounded_ratio.h"

using namespace conicarr;

namespace {

constexpr int ringRows = ringDepths * rowsPerDepth;  // 32 texture rows
constexpr int sectorColumns = textureSide / tunnelSectors;
static_assert(textureSide % ringRows == 0, "the rings wrap with the texture");
static_assert(jointColumns < sectorColumns / 2, "a joint is a line along the sector, not a part of it");

// The still frame: half a sector's turn puts the sectors' edges at 45
// degrees from the axes.
constexpr int stillTurn = sectorColumns / 2;
constexpr int stillMove = 24;

// Light and dark ring of each sector. The light ones are about equally
// bright (luminance 178 to 185 of 255), and the dark ones too (78), so a
// turn changes hues but leaves the light and dark rings where the step along
// puts them. No two have the same proportions of red, green and blue, so a
// texel stays told apart at every shade.
constexpr std::array<Rgb, tunnelTexels> texelColours{{
    {230, 182, 86},   // amber
    {45, 79, 169},    // navy
    {122, 207, 151},  // mint
    {141, 51, 154},   // plum
    {250, 160, 150},  // coral
    {25, 92, 100},    // teal
    {196, 174, 255},  // lavender
    {82, 82, 25},     // olive
}};

constexpr int depthStep(int count)
{
    return std::max(1, ringDepths / count);
}

constexpr int turnStep(int count)
{
    return count >= firstTurningCount ? textureSide / count : 0;
}

constexpr bool allCountsLoop()
{
    for (int count = minAnimationFrames; count <= maxAnimationFrames; count *= 2)
        if (count * turnStep(count) % textureSide != 0 || count * depthStep(count) % ringDepths != 0 ||
            4 * depthStep(count) > ringDepths || 4 * turnStep(count) > textureSide)
            return false;
    return true;
}
static_assert(allCountsLoop(), "every count turns whole units, steps at most a quarter ring and loops");

// The texel at a texture row and column: its kind, 0 to 7. A sector's
// first jointColumns columns are its joint, dark whatever the row.
int texelAt(int row, int column)
{
    const bool joint = column % sectorColumns < jointColumns;
    const int dark = joint ? 1 : (row / (ringRows / 2)) & 1;
    return 2 * (column / sectorColumns) + dark;
}

// The shade level of a depth: 0 (black) at the centre to top, the nearest
// whole number to top * (depth / deepestDepth)^1.5, a half rounded up. In whole
// numbers, as the colours are: the level rises past n once (n + 1/2)^2 is at
// most top^2 * depth^3 / deepestDepth^3.
int shadeLevel(int depth)
{
    constexpr std::int64_t top = tunnelShades - 1;
    constexpr std::int64_t cube = std::int64_t{deepestDepth} * deepestDepth * deepestDepth;
    const std::int64_t d = std::min(depth, deepestDepth);
    int level = 0;
    while (level < top && (2 * level + 1) * (2 * level + 1) * cube <= 4 * top * top * d * d * d)
        ++level;
    return level;
}

struct Texture {
    std::vector<std::uint8_t> texels;  // 256 x 256, row 0 first
    std::vector<std::uint8_t> shades;  // by depth and texel: the palette index
};

const Texture& texture()
{
    static const Texture t = [] {
        Texture made{std::vector<std::uint8_t>(textureSide * textureSide), std::vector<std::uint8_t>(256 * 256)};
        for (int row = 0; row < textureSide; ++row)
            for (int column = 0; column < textureSide; ++column)
                made.texels[static_cast<std::size_t>(row * textureSide + column)] = static_cast<std::uint8_t>(
                    texelAt(row, column));
        for (int depth = 0; depth < 256; ++depth)
            for (int texel = 0; texel < tunnelTexels; ++texel)
                made.shades[static_cast<std::size_t>(depth * 256 + texel)] = static_cast<std::uint8_t>(
                    texel * tunnelShades + shadeLevel(depth));
        return made;
    }();
    return t;
}

}  // namespace

std::vector<Rgb> tunnelPalette()
{
    std::vector<Rgb> palette;
    for (const Rgb c : texelColours) {
        for (int level = 0; level < tunnelShades; ++level) {
            const auto shade = [level](std::uint8_t v) {
                return static_cast<std::uint8_t>(roundedRatio(v * level, tunnelShades - 1));
            };
            palette.push_back(Rgb{shade(c.r), shade(c.g), shade(c.b)});
        }
    }
    return palette;
}

TunnelFrame tunnelFrame(const ConicTables& tables, const TunnelView& view, int scale)
{
    TunnelFrame frame{screenColumns * scale, screenRows * scale, {}};
    frame.index.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    drawTunnel(tables, texture().texels.data(), texture().shades.data(), view, FrameScale{scale}, frame.index.data(),
               RowPitch{frame.width});
    return frame;
}

bool isAnimationFrameCount(int count)
{
    return count >= minAnimationFrames && count <= maxAnimationFrames && (count & (count - 1)) == 0;
}

TunnelView tunnelView(int f, int count)
{
    // Into the tunnel, as tunnel_renderer.h has the flight: the move falls,
    // and the rings come toward the viewer, to greater depths.
    return TunnelView{stillTurn + f * turnStep(count), stillMove - f * depthStep(count) * rowsPerDepth, rowsPerDepth};
}

Picture tunnelPicture(const ConicTables& tables)
{
    const std::vector<Rgb> palette = tunnelPalette();
    const TunnelFrame frame = tunnelFrame(tables, tunnelView(0, minAnimationFrames), 1);
    Picture picture{frame.width, frame.height, std::vector<std::uint8_t>(frame.index.size() * 3)};
    for (std::size_t i = 0; i < frame.index.size(); ++i) {
        const Rgb c = palette[frame.index[i]];
        picture.rgb[3 * i] = c.r;
        picture.rgb[3 * i + 1] = c.g;
        picture.rgb[3 * i + 2] = c.b;
    }
    return picture;
}
