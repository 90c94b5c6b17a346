#include "tunnel_frames.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <conicarr/tunnel_textures.h>

#include "colour_cube.h"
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
    std::vector<std::uint8_t> texels;    // 256 x 256, row 0 first
    std::vector<std::uint8_t> shades;    // by depth and texel: the palette index
    std::vector<std::uint8_t> unshaded;  // the same without the fog: every depth at full light
};

const Texture& texture()
{
    static const Texture t = [] {
        Texture made{std::vector<std::uint8_t>(textureSide * textureSide), std::vector<std::uint8_t>(256 * 256),
                     std::vector<std::uint8_t>(256 * 256)};
        for (int row = 0; row < textureSide; ++row)
            for (int column = 0; column < textureSide; ++column)
                made.texels[static_cast<std::size_t>(row * textureSide + column)] = static_cast<std::uint8_t>(
                    texelAt(row, column));
        for (int depth = 0; depth < 256; ++depth) {
            for (int texel = 0; texel < tunnelTexels; ++texel) {
                const auto entry = static_cast<std::size_t>(depth * 256 + texel);
                made.shades[entry] = static_cast<std::uint8_t>(texel * tunnelShades + shadeLevel(depth));
                made.unshaded[entry] = static_cast<std::uint8_t>(texel * tunnelShades + tunnelShades - 1);
            }
        }
        return made;
    }();
    return t;
}

const std::vector<std::uint8_t>& fogShades()
{
    static const std::vector<std::uint8_t> shades = [] {
        std::vector<std::uint8_t> made(256);
        makeFogShades(made.data());
        return made;
    }();
    return shades;
}

std::vector<Rgb> ownPalette()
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

Rgb colourOf(std::uint32_t texel)
{
    return Rgb{static_cast<std::uint8_t>(texel), static_cast<std::uint8_t>(texel >> 8),
               static_cast<std::uint8_t>(texel >> 16)};
}

std::size_t pixelsOf(const TunnelLook& look, int scale)
{
    return static_cast<std::size_t>(pictureWidth(look, scale)) * static_cast<std::size_t>(pictureHeight(look, scale));
}

TunnelShape shapeOf(const TunnelLook& look)
{
    return TunnelShape{look.repeats, look.twist};
}

// A frame drawn at its place in a picture of pixels of type Pixel, zero
// around it: black, as a 32-bit zero and index 0 of both palettes are.
template <typename Pixel, typename Draw>
std::vector<Pixel> placed(const TunnelLook& look, int scale, Draw draw)
{
    std::vector<Pixel> pixels(pixelsOf(look, scale));
    const FramePlacement place = framePlacement(look, scale);
    const auto width = static_cast<std::size_t>(pictureWidth(look, scale));
    draw(place.size, pixels.data() + static_cast<std::size_t>(place.y) * width + static_cast<std::size_t>(place.x),
         RowPitch{static_cast<std::ptrdiff_t>(width * sizeof(Pixel))});
    return pixels;
}

// A frame of a texture of 32-bit texels, fogged or not.
std::vector<std::uint32_t> drawnTexels(const ConicTables& tables, const TunnelLook& look, const TunnelView& view,
                                       int scale)
{
    return placed<std::uint32_t>(look, scale, [&](FrameSize size, std::uint32_t* pixels, RowPitch pitch) {
        if (look.fog)
            drawTunnel(tables, look.texels.data(), fogShades().data(), view, shapeOf(look), size, pixels, pitch);
        else
            drawTunnel(tables, look.texels.data(), view, shapeOf(look), size, pixels, pitch);
    });
}

}  // namespace

int pictureWidth(const TunnelLook& look, int scale)
{
    return look.width > 0 ? look.width : screenColumns * scale;
}

int pictureHeight(const TunnelLook& look, int scale)
{
    if (look.height > 0)
        return look.height;
    return (look.aspect == Aspect::crt ? screenRows * 6 / 5 : screenRows) * scale;
}

FramePlacement framePlacement(const TunnelLook& look, int scale)
{
    if (look.width > 0)
        return placeFrame(look.width, look.height, look.aspect == Aspect::crt ? PixelShape::crt : PixelShape::square,
                          look.fit);
    return FramePlacement{0, 0, FrameSize{pictureWidth(look, scale), pictureHeight(look, scale)}};
}

std::vector<Rgb> tunnelPalette(const TunnelLook& look)
{
    return look.texels.empty() ? ownPalette() : cubePalette();
}

TunnelFrame tunnelFrame(const ConicTables& tables, const TunnelLook& look, const TunnelView& view, int scale)
{
    TunnelFrame frame{pictureWidth(look, scale), pictureHeight(look, scale), {}};
    if (look.texels.empty()) {
        const Texture& own = texture();
        frame.index = placed<std::uint8_t>(look, scale, [&](FrameSize size, std::uint8_t* pixels, RowPitch pitch) {
            drawTunnel(tables, own.texels.data(), look.fog ? own.shades.data() : own.unshaded.data(), view,
                       shapeOf(look), size, pixels, pitch);
        });
        return frame;
    }
    frame.index.resize(pixelsOf(look, scale));
    const std::vector<std::uint32_t> pixels = drawnTexels(tables, look, view, scale);
    std::transform(pixels.begin(), pixels.end(), frame.index.begin(),
                   [](std::uint32_t pixel) { return cubeIndex(colourOf(pixel)); });
    return frame;
}

bool isAnimationFrameCount(int count)
{
    return count >= minAnimationFrames && count <= maxAnimationFrames && (count & (count - 1)) == 0;
}

TunnelView tunnelView(const TunnelLook& look, int f, int count)
{
    // Into the tunnel, as tunnel_renderer.h has the flight: the move falls,
    // and the texture comes toward the viewer, to greater depths.
    const int turn = stillTurn + look.turn, move = stillMove + look.move;
    if (!look.texels.empty())
        return TunnelView{turn + f * (textureSide / count), move - f * (textureSide / count), look.rowsPerDepth};
    return TunnelView{turn + f * turnStep(count), move - f * depthStep(count) * rowsPerDepth, look.rowsPerDepth};
}

Picture tunnelPicture(const ConicTables& tables, const TunnelLook& look, int scale)
{
    const TunnelView still = tunnelView(look, 0, minAnimationFrames);
    Picture picture{pictureWidth(look, scale), pictureHeight(look, scale),
                    std::vector<std::uint8_t>(pixelsOf(look, scale) * 3)};
    const auto put = [&picture](std::size_t i, Rgb c) {
        picture.rgb[3 * i] = c.r;
        picture.rgb[3 * i + 1] = c.g;
        picture.rgb[3 * i + 2] = c.b;
    };
    if (look.texels.empty()) {
        const std::vector<Rgb> palette = ownPalette();
        const TunnelFrame frame = tunnelFrame(tables, look, still, scale);
        for (std::size_t i = 0; i < frame.index.size(); ++i)
            put(i, palette[frame.index[i]]);
    } else {
        const std::vector<std::uint32_t> pixels = drawnTexels(tables, look, still, scale);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            put(i, colourOf(pixels[i]));
    }
    return picture;
}
