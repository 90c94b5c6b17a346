// The fog's shade of each depth, and the shaded 8-bit form's table built
// from a palette and a fog colour (tunnel_textures.h gives both rules).

#include <conicarr/tunnel_textures.h>

namespace conicarr {

namespace {

// round(255 * (depth / fogClearDepth) ^ 1.5), halves up, for depths below
// fogClearDepth: the largest s with s - 1/2 <= 255 * sqrt(depth^3 / D^3),
// that is (2s - 1)^2 * D^3 <= 4 * 255^2 * depth^3, all in whole numbers.
std::uint8_t fogShade(int depth)
{
    if (depth >= fogClearDepth)
        return 255;
    const std::int64_t clear = fogClearDepth;
    const std::int64_t reach = 4 * 255 * 255 * static_cast<std::int64_t>(depth) * depth * depth;
    int shade = 0;
    while (shade < 255 && (2 * shade + 1) * static_cast<std::int64_t>(2 * shade + 1) * clear * clear * clear <= reach)
        ++shade;
    return static_cast<std::uint8_t>(shade);
}

int mixed(int colour, int fog, int shade)
{
    return (colour * shade + fog * (255 - shade) + 127) / 255;
}

std::uint8_t nearestColour(const std::uint8_t* paletteRgb, int red, int green, int blue)
{
    int nearest = 0;
    int least = 3 * 255 * 255 + 1;
    for (int i = 0; i < 256; ++i) {
        const int dr = paletteRgb[3 * i] - red, dg = paletteRgb[3 * i + 1] - green, db = paletteRgb[3 * i + 2] - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < least) {
            least = distance;
            nearest = i;
        }
    }
    return static_cast<std::uint8_t>(nearest);
}

}  // namespace

bool makeFogShades(std::uint8_t* shadeOfDepth)
{
    if (shadeOfDepth == nullptr)
        return false;
    for (int depth = 0; depth < 256; ++depth)
        shadeOfDepth[depth] = fogShade(depth);
    return true;
}

bool makeShadeTable(const std::uint8_t* paletteRgb, const std::uint8_t* fogRgb, const std::uint8_t* shadeOfDepth,
                    std::uint8_t* shades)
{
    if (paletteRgb == nullptr || fogRgb == nullptr || shadeOfDepth == nullptr || shades == nullptr)
        return false;
    for (int depth = 0; depth < 256; ++depth) {
        const int shade = shadeOfDepth[depth];
        for (int texel = 0; texel < 256; ++texel) {
            const std::uint8_t* colour = paletteRgb + 3 * texel;
            shades[depth * 256 + texel] = nearestColour(paletteRgb, mixed(colour[0], fogRgb[0], shade),
                                                        mixed(colour[1], fogRgb[1], shade),
                                                        mixed(colour[2], fogRgb[2], shade));
        }
    }
    return true;
}

bool makeShadeTable(const std::uint8_t* paletteRgb, const std::uint8_t* fogRgb, std::uint8_t* shades)
{
    std::uint8_t shadeOfDepth[256];
    makeFogShades(shadeOfDepth);
    return makeShadeTable(paletteRgb, fogRgb, shadeOfDepth, shades);
}

}  // namespace conicarr
