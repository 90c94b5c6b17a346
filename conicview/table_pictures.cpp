/*
 * Colours the cells of the conic tables and enlarges the result. anglePicture and depthPicture
 * each hand tablePicture a function from cell number to colour, and it writes the bytes in table
 * order. The colour functions work in integers and round through roundedRatio, whose numerator
 * must not be negative.
 */
#include "table_pictures.h"

#include <algorithm>
#include <array>

#include "rounded_ratio.h"

using namespace conicarr;

namespace {

// Samples of a viridis-like scale at depth / deepestDepth = 0, 1/8, ..., 1.
constexpr std::array<Rgb, 9> depthScale{{
    {0x44, 0x01, 0x54},
    {0x48, 0x28, 0x78},
    {0x3E, 0x4A, 0x89},
    {0x31, 0x68, 0x8E},
    {0x26, 0x82, 0x8E},
    {0x1F, 0x9E, 0x89},
    {0x35, 0xB7, 0x79},
    {0x6D, 0xCD, 0x59},
    {0xFD, 0xE7, 0x25},
}};

// A channel's level for a fraction of 256ths, 0 to 256.
std::uint8_t channel(int fraction)
{
    // Both ends are exact: 0 gives 0 and 256 gives 255; 128 gives 127.5, rounded up to 128.
    return static_cast<std::uint8_t>(roundedRatio(fraction * 255, 256));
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
    // Six sectors, one per primary or secondary, each 256 steps through.
    const int sector = (angle & 255) * 6;
    // The mask keeps the angle in 0 to 255, negative ones included, so i is 0 to 5 and the default
    // below is sector 5. Angle 64 gives 384: sector 1, f 128, colour 128, 255, 0.
    const int i = sector / 256;
    const int f = sector % 256;
    switch (i) {
    case 0:
        return Rgb{255, channel(f), 0};
    case 1:
        return Rgb{channel(256 - f), 255, 0};
    case 2:
        return Rgb{0, 255, channel(f)};
    case 3:
        return Rgb{0, channel(256 - f), 255};
    case 4:
        return Rgb{channel(f), 0, 255};
    default:
        return Rgb{255, 0, channel(256 - f)};
    }
}

Rgb depthColour(int depth)
{
    // The eight steps of the scale, each deepestDepth parts long: step i,
    // f parts through it.
    const int t = std::clamp(depth, 0, deepestDepth) * 8;
    // Depth 200 gives t = 1600 and a quotient of 8, which would put b past the end of the scale.
    // Held at 7, f becomes 200 and the mix is exactly the last colour. Depth 30 gives t = 240, so
    // i = 1 and f = 40, a fifth of the way from the second sample to the third.
    const int i = std::min(t / deepestDepth, 7);
    const int f = t - i * deepestDepth;
    const Rgb a = depthScale[static_cast<std::size_t>(i)];
    const Rgb b = depthScale[static_cast<std::size_t>(i) + 1];
    const auto mix = [f](std::uint8_t x, std::uint8_t y) {
        // The numerator equals x * (deepestDepth - f) + y * f, so it stays at or above 0 even
        // where the channel falls. At depth 30 red goes from 72 toward 62: (14400 - 400) / 200 =
        // 70.
        return static_cast<std::uint8_t>(roundedRatio(x * deepestDepth + (y - x) * f, deepestDepth));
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

Picture enlarged(const Picture& picture, int scale)
{
    Picture big{picture.width * scale, picture.height * scale, {}};
    // Widened before multiplying, so the byte count is not computed in int.
    big.rgb.resize(static_cast<std::size_t>(big.width) * static_cast<std::size_t>(big.height) * 3);
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            // Integer division sends each block back to its source pixel: at scale 3, columns 3, 4
            // and 5 all read column 1.
            const std::size_t from = (static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(picture.width) +
                                      static_cast<std::size_t>(x / scale)) *
                                     3;
            const std::size_t to = (static_cast<std::size_t>(y) * static_cast<std::size_t>(big.width) +
                                    static_cast<std::size_t>(x)) *
                                   3;
            std::copy_n(picture.rgb.begin() + static_cast<std::ptrdiff_t>(from), 3,
                        big.rgb.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
    return big;
}
