#include "textures/texture_patterns.h"

#include <algorithm>
#include <numbers>

#include "directions/sine_cosine.h"
#include "exact_arithmetic.h"

namespace conicarr::detail {

namespace {

constexpr double turnRadians = 2 * std::numbers::pi;

// The library's sine and cosine take 0 to 8; the patterns' angles lie
// within a turn or two of that.
SineCosine sineCosineOf(double angle)
{
    while (angle < 0)
        angle += turnRadians;
    while (angle >= turnRadians)
        angle -= turnRadians;
    return sineCosine(angle);
}

// A channel 0 to 255 from a value that lies within it, halves rounded up.
int channel(double value)
{
    return static_cast<int>(value + 0.5);
}

std::uint32_t checkerboard(int column, int row)
{
    const bool light = (((column >> 5) + (row >> 5)) & 1) != 0;
    const int edge = std::min({column & 31, 31 - (column & 31), row & 31, 31 - (row & 31), 6});
    // Lit from 34/40 at a square's edge to 40/40 six texels in, halves up.
    const auto lit = [edge](int full) { return (full * (34 + edge) + 20) / 40; };
    return light ? opaqueTexel(lit(235), lit(160), lit(40)) : opaqueTexel(lit(90), lit(150), lit(255));
}

std::uint32_t bricks(int column, int row)
{
    const int course = row >> 4;
    const int shifted = column + (course & 1) * 16;
    if ((row & 15) < 2 || (shifted & 31) < 2)
        return opaqueTexel(190, 185, 170);
    // Eight bricks a course and sixteen courses, so the tints repeat with the texture.
    const int brick = (shifted >> 5) & 7;
    const int tint = (((course & 15) * 7 + brick * 13) % 5) * 8;
    return opaqueTexel(150 + tint, 60 + tint / 2, 40);
}

std::uint32_t rings(const SineTurn& sine, int column, int row)
{
    const int hue = (row & 63) * 4;  // a turn of hue every 64 rows, in 256ths of a turn
    const double hueAngle = turnRadians * hue / 256;
    const double rib = 0.9 + 0.1 * sine.of[((column & 15) * 16 + 64) & 255];  // the cosine, a rib every 16 columns
    return opaqueTexel(channel((160 + 80 * sine.of[hue]) * rib),
                       channel((150 + 20 * sineCosineOf(hueAngle + 2.1).sine) * rib),
                       channel((160 + 90 * sineCosineOf(hueAngle + 3.6).sine) * rib));
}

std::uint32_t plasma(const SineTurn& sine, int column, int row)
{
    const double field = sine.of[(3 * column) & 255] + sine.of[(2 * row) & 255] +
                         sine.of[(2 * column + 3 * row) & 255] + sine.of[(5 * column - row) & 255];
    const double phase = field * 0.8;
    return opaqueTexel(channel(170 + 45 * sineCosineOf(phase).sine), channel(150 + 15 * sineCosineOf(phase + 2.0).sine),
                       channel(160 + 90 * sineCosineOf(phase * 1.5).cosine));
}

std::uint32_t xorPattern(int column, int row)
{
    const int grey = (column ^ row) & 255;
    return opaqueTexel(grey, grey, grey);
}

}  // namespace

SineTurn makeSineTurn()
{
    SineTurn sine{};
    for (int i = 0; i < 256; ++i)
        sine.of[i] = sineCosine(turnRadians * i / 256).sine;
    return sine;
}

std::uint32_t patternTexel(TextureKind kind, const SineTurn& sine, int column, int row)
{
    switch (kind) {
    case TextureKind::checkerboard:
        return checkerboard(column, row);
    case TextureKind::bricks:
        return bricks(column, row);
    case TextureKind::rings:
        return rings(sine, column, row);
    case TextureKind::plasma:
        return plasma(sine, column, row);
    case TextureKind::xorPattern:
        return xorPattern(column, row);
    }
    return 0;
}

}  // namespace conicarr::detail
