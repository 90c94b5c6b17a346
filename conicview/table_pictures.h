// Pictures of the conic array: the angle table as a colour wheel, the depth
// table on a perceptual scale, and one frame of the tunnel they draw.
#pragma once

#include <cstdint>
#include <vector>

#include "conic_tables.h"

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

// Depth 0 to 200 on a dark-violet-to-yellow scale whose lightness rises
// steadily, so equal steps of depth look like equal steps.
Rgb depthColour(int depth);

Picture anglePicture(const ConicTables& tables);
Picture depthPicture(const ConicTables& tables);

// A checkerboard texture looked up at (angle + turn, depth * stride +
// advance), shaded by depth so the far end, at the centre, is dark.
Picture tunnelPicture(const ConicTables& tables);

// Each pixel becomes a scale x scale block.
Picture enlarged(const Picture& picture, int scale);
