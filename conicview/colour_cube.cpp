/*
 * Builds the palette of the colour cube and finds a colour's index in it; both must count in the
 * same order, blue fastest.
 */
#include "colour_cube.h"

#include "rounded_ratio.h"

namespace {

// With 6 levels, 127 gives 762 / 255 = 2 and 128 gives 767 / 255 = 3.
int level(std::uint8_t c, int levels)
{
    return (c * (levels - 1) + 127) / 255;
}

std::uint8_t shown(int level, int levels)
{
    return static_cast<std::uint8_t>(roundedRatio(level * 255, levels - 1));
}

}  // namespace

std::vector<Rgb> cubePalette()
{
    std::vector<Rgb> palette;
    for (int r = 0; r < cubeReds; ++r)
        for (int g = 0; g < cubeGreens; ++g)
            for (int b = 0; b < cubeBlues; ++b)
                palette.push_back(Rgb{shown(r, cubeReds), shown(g, cubeGreens), shown(b, cubeBlues)});
    return palette;
}

// White has levels 5, 6 and 5: (5 * 7 + 6) * 6 + 5 = 251, the last entry.
std::uint8_t cubeIndex(Rgb colour)
{
    return static_cast<std::uint8_t>((level(colour.r, cubeReds) * cubeGreens + level(colour.g, cubeGreens)) *
                                         cubeBlues +
                                     level(colour.b, cubeBlues));
}
