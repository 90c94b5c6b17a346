// Pictures of the conic array: the angle table as a colour wheel, the depth
// table on a perceptual scale, and one frame of the tunnel they draw.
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

// Depth 0 to 200 on a dark-violet-to-yellow scale whose lightness rises
// steadily, so equal steps of depth look like equal steps.
Rgb depthColour(int depth);

Picture anglePicture(const conicarr::ConicTables& tables);
Picture depthPicture(const conicarr::ConicTables& tables);

// The tunnel: a checkerboard texture looked up through both tables at
// (angle + turn, depth * stride + advance), shaded by depth so that the far
// end, at the centre, is dark. Its colours are exactly a palette of two
// tiles at tunnelShades levels of shade each, so a frame is palette indices.
inline constexpr int tunnelShades = 127;
inline constexpr int tunnelColours = 2 * tunnelShades;
std::vector<Rgb> tunnelPalette();

// The texture's period, round and along the tunnel, in table units: a
// shift by a whole number of periods leaves a frame as it was.
inline constexpr int texturePeriod = 32;

struct TunnelFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> index;  // into tunnelPalette(), row 0 first
};

// The texture moved turn units round the tunnel and advance units along it.
TunnelFrame tunnelFrame(const conicarr::ConicTables& tables, int turn, int advance);

// The frame counts an animation may have: 4, 8, 16 and 32, the counts for
// which every frame is its own and every step, the one from the last frame
// back to the first included, moves the same distance.
inline constexpr int minAnimationFrames = 4;
inline constexpr int maxAnimationFrames = 32;
bool isAnimationFrameCount(int count);

// Where frame f of an animation of count frames stands. Over the loop the
// texture moves one period round and four along, in equal steps.
struct TunnelStep {
    int turn, advance;
};
TunnelStep tunnelStep(int f, int count);

// The still frame, the animation's first.
Picture tunnelPicture(const conicarr::ConicTables& tables);

// Each pixel becomes a scale x scale block.
Picture enlarged(const Picture& picture, int scale);
