#include "table_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace conicarr;

namespace {

// Samples of a viridis-like scale at depth / 200 = 0, 1/8, ..., 1.
constexpr std::array<Rgb, 9> depthScale{{
    {0x44, 0x01, 0x54}, {0x48, 0x28, 0x78}, {0x3E, 0x4A, 0x89}, {0x31, 0x68, 0x8E}, {0x26, 0x82, 0x8E},
    {0x1F, 0x9E, 0x89}, {0x35, 0xB7, 0x79}, {0x6D, 0xCD, 0x59}, {0xFD, 0xE7, 0x25},
}};
constexpr int deepest = 200;

// The still frame: how far round and along the tunnel the texture is moved,
// and how many texture rows one depth step covers.
constexpr int turnOffset = 40;
constexpr int depthStride = 4;
constexpr int depthOffset = 24;
constexpr int textureSize = 256;  // both coordinates wrap here
static_assert(textureSize % texturePeriod == 0);

// One loop of the animation turns the texture one period round the tunnel
// and moves it 32 depth steps forward, toward the viewer (the advance
// falls): a depth index stands for depthStride texture rows, so a whole
// depth step is the least motion along that shows. The checkerboard looks
// the same moved half a period both ways, round and along (16 units and
// 4 depth steps), so a frame comes back only once both motions are whole
// periods together: with one step of 32 / count units and depth steps a
// frame, after exactly count frames. count must therefore divide 32.
constexpr int loopTurn = texturePeriod;
constexpr int loopDepthSteps = 32;
static_assert(loopTurn % maxAnimationFrames == 0 && loopDepthSteps % maxAnimationFrames == 0,
              "every frame moves a whole unit round and a whole depth step along");
static_assert(texturePeriod / depthStride == 8 && loopDepthSteps == 4 * 8,
              "the loop moves four periods along, so a frame comes back only after a whole turn");

constexpr Rgb lightTile{236, 184, 96};
constexpr Rgb darkTile{52, 92, 150};

// The shade level of a depth: 0 (black) at the centre to tunnelShades - 1.
int shadeLevel(int depth)
{
    const double far = std::min(depth, deepest) / double{deepest};
    return static_cast<int>(std::lround(std::pow(far, 1.5) * (tunnelShades - 1)));
}

std::uint8_t channel(double v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

template <typename ColourOf>
Picture tablePicture(ColourOf colourOf)
{
    Picture picture{screenColumns, screenRows, std::vector<std::uint8_t>(tableCells * 3)};
    for (std::size_t i = 0; i < tableCells; ++i) {
        const Rgb c = colourOf(i);
        picture.rgb[3 * i] = c.r;
        picture.rgb[3 * i + 1] = c.g;
        picture.rgb[3 * i + 2] = c.b;
    }
    return picture;
}

}  // namespace

Rgb angleColour(int angle)
{
    const double sector = (angle & 255) * 6.0 / 256.0;  // 0 to 6, one per primary or secondary
    const int i = static_cast<int>(sector);
    const double f = sector - i;
    switch (i) {
    case 0: return Rgb{255, channel(f), 0};
    case 1: return Rgb{channel(1 - f), 255, 0};
    case 2: return Rgb{0, 255, channel(f)};
    case 3: return Rgb{0, channel(1 - f), 255};
    case 4: return Rgb{channel(f), 0, 255};
    default: return Rgb{255, 0, channel(1 - f)};
    }
}

Rgb depthColour(int depth)
{
    const double t = std::clamp(depth, 0, deepest) * 8.0 / deepest;
    const int i = std::min(static_cast<int>(t), 7);
    const double f = t - i;
    const Rgb a = depthScale[static_cast<std::size_t>(i)];
    const Rgb b = depthScale[static_cast<std::size_t>(i) + 1];
    const auto mix = [f](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * f));
    };
    return Rgb{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

Picture anglePicture(const conicarr::ConicTables& tables)
{
    return tablePicture([&](std::size_t i) { return angleColour(tables.angle[i]); });
}

Picture depthPicture(const conicarr::ConicTables& tables)
{
    return tablePicture([&](std::size_t i) { return depthColour(tables.depth[i]); });
}

std::vector<Rgb> tunnelPalette()
{
    std::vector<Rgb> palette;
    for (const Rgb tile : {darkTile, lightTile}) {
        for (int level = 0; level < tunnelShades; ++level) {
            const double shade = static_cast<double>(level) / (tunnelShades - 1);
            palette.push_back(Rgb{channel(tile.r * shade / 255), channel(tile.g * shade / 255),
                                  channel(tile.b * shade / 255)});
        }
    }
    return palette;
}

TunnelFrame tunnelFrame(const conicarr::ConicTables& tables, int turn, int advance)
{
    TunnelFrame frame{screenColumns, screenRows, std::vector<std::uint8_t>(tableCells)};
    const auto wrap = [](int v) { return ((v % textureSize) + textureSize) % textureSize; };
    for (std::size_t i = 0; i < tableCells; ++i) {
        const int u = wrap(tables.angle[i] + turn);
        const int v = wrap(tables.depth[i] * depthStride + advance);
        const bool light = ((u / (texturePeriod / 2)) ^ (v / (texturePeriod / 2))) & 1;
        frame.index[i] = static_cast<std::uint8_t>((light ? tunnelShades : 0) + shadeLevel(tables.depth[i]));
    }
    return frame;
}

bool isAnimationFrameCount(int count)
{
    return count >= minAnimationFrames && count <= maxAnimationFrames && loopTurn % count == 0;
}

TunnelStep tunnelStep(int f, int count)
{
    // Every step, the wrap from count - 1 back to 0 included, is the same.
    return TunnelStep{turnOffset + f * (loopTurn / count),
                      depthOffset - depthStride * f * (loopDepthSteps / count)};
}

Picture tunnelPicture(const conicarr::ConicTables& tables)
{
    const std::vector<Rgb> palette = tunnelPalette();
    const TunnelStep still = tunnelStep(0, 1);
    const TunnelFrame frame = tunnelFrame(tables, still.turn, still.advance);
    return tablePicture([&](std::size_t i) { return palette[frame.index[i]]; });
}

Picture enlarged(const Picture& picture, int scale)
{
    Picture big{picture.width * scale, picture.height * scale, {}};
    big.rgb.resize(static_cast<std::size_t>(big.width) * static_cast<std::size_t>(big.height) * 3);
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            const std::size_t from = (static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(picture.width) +
                                      static_cast<std::size_t>(x / scale)) * 3;
            const std::size_t to = (static_cast<std::size_t>(y) * static_cast<std::size_t>(big.width) +
                                    static_cast<std::size_t>(x)) * 3;
            std::copy_n(picture.rgb.begin() + static_cast<std::ptrdiff_t>(from), 3,
                        big.rgb.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
    return big;
}
