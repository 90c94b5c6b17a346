// The GIF's colours for a texture of any colours: a fixed cube of 6 levels
// of red, 7 of green and 6 of blue, 252 colours, which leaves the GIF an
// index for transparency. Each channel goes to its level by
//   level = (c * (levels - 1) + 127) / 255
// (integer division: the nearest level, a tie to the lower one), and level
// L shows as the nearest whole number to L * 255 / (levels - 1). Green has
// the most levels, as the eye tells its shades apart best. No dithering: a
// pixel's index depends on its colour alone, so a pixel that keeps its
// colour from one frame to the next keeps its index.
#pragma once

#include <cstdint>
#include <vector>

#include "table_pictures.h"

inline constexpr int cubeReds = 6;
inline constexpr int cubeGreens = 7;
inline constexpr int cubeBlues = 6;
inline constexpr int cubeColours = cubeReds * cubeGreens * cubeBlues;  // 252
static_assert(cubeColours < 256);

// Index (red level * cubeGreens + green level) * cubeBlues + blue level.
std::vector<Rgb> cubePalette();
std::uint8_t cubeIndex(Rgb colour);
