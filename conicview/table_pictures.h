// Pictures of the conic array: the angle table as a colour wheel and the
// depth table on a perceptual scale.
#pragma once

#include <cstdint>
#include <vector>

#include <conicarr/conic_tables.h>

struct Rgb {
    std::uint8_t r, g, b;
};

// Row 0 first, three bytes a pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Hue from the angle index, 256 to the turn, at full saturation: index 0 is
// red, 64 yellow-green, 128 cyan, 192 violet.
Rgb angleColour(int angle);

// The far end of conicview's depth scales, the depth picture's and the
// tunnel's shading. The tables' deepest cell is 198, so neither scale quite
// reaches its end.
inline constexpr int deepestDepth = 200;

// Depth 0 to deepestDepth on a dark-violet-to-yellow scale whose lightness rises
// steadily, so equal steps of depth look like equal steps.
Rgb depthColour(int depth);

Picture anglePicture(const conicarr::ConicTables& tables);
Picture depthPicture(const conicarr::ConicTables& tables);

// Each pixel becomes a scale x scale block.
Picture enlarged(const Picture& picture, int scale);
