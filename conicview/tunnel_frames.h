// The tunnel conicview draws: its texture and palette, a frame of it through
// drawTunnel, and where each frame of the animation stands.
#pragma once

#include <cstdint>
#include <vector>

#include <conicarr/conic_tables.h>
#include <conicarr/tunnel_renderer.h>

#include "table_pictures.h"

// The texture: rings along the tunnel, a light and a dark one in turn, and
// round it four sectors of different hue, so that the pattern comes back
// only after a whole turn. Each sector has a joint along the tunnel at its
// edge, jointColumns wide, in its dark hue, which the rings leave alone.
// Each of its eight kinds of texel is shaded by the cell's depth to
// tunnelShades levels, black at the far end: a frame's pixels are indices
// into a palette of exactly those colours, which leaves a GIF one index for
// transparency.
inline constexpr int tunnelSectors = 4;
inline constexpr int jointColumns = 4;
inline constexpr int tunnelTexels = 2 * tunnelSectors;
inline constexpr int tunnelShades = 31;
inline constexpr int tunnelColours = tunnelTexels * tunnelShades;  // 248
static_assert(tunnelColours < 256);

// The rings' spacing: a light and a dark ring take ringDepths steps of
// depth, each depth step rowsPerDepth texture rows (unless the look has
// other rows to a depth step).
inline constexpr int rowsPerDepth = 4;
inline constexpr int ringDepths = 8;

// How conicview draws the tunnel, as the options choose it.
//   texels   a 256 x 256 texture, 0xAABBGGRR (tunnel_textures.h); none:
//            conicview's own, above, drawn by the shaded 8-bit form
//   fog      shaded dark toward the far end: the own texture by its
//            tunnelShades levels, any other by the library's fog curve
//            (makeFogShades) through the fogged 32-bit form; off, every
//            depth shows the texel as it is
//   turn, move  added to every frame's view, the still one's included
//   rowsPerDepth  the view's, for every frame
//   repeats, twist  the library's TunnelShape
//   aspect   square: each cell scale x scale pixels; crt: the picture 4:3,
//            320 * scale x 240 * scale, as the 320 x 200 mode looked on a
//            4:3 screen, its pixels 5 wide to 6 tall
//   size     the picture's width and height, the frame placed in it by
//            the library's placeFrame for the aspect's pixel shape and the
//            fit, black around it; 0 x 0: the picture is the frame, by the
//            scale and the aspect
enum class Aspect { square, crt };
struct TunnelLook {
    std::vector<std::uint32_t> texels;
    bool fog = true;
    int turn = 0;
    int move = 0;
    int rowsPerDepth = 4;
    int repeats = 1;
    int twist = 0;
    Aspect aspect = Aspect::square;
    int width = 0;
    int height = 0;
    conicarr::FrameFit fit = conicarr::FrameFit::wholeFactors;
};

// The picture's size at a scale, and where the frame is in it.
int pictureWidth(const TunnelLook& look, int scale);
int pictureHeight(const TunnelLook& look, int scale);
conicarr::FramePlacement framePlacement(const TunnelLook& look, int scale);

// The palette of a frame's indices: the own texture's tunnelColours, or for
// any other texture the colour cube's (colour_cube.h), which a frame's
// colours are reduced to.
std::vector<Rgb> tunnelPalette(const TunnelLook& look);

// A frame of indices into tunnelPalette(look), row 0 first.
struct TunnelFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> index;
};
TunnelFrame tunnelFrame(const conicarr::ConicTables& tables, const TunnelLook& look, const conicarr::TunnelView& view,
                        int scale);

// The frame counts an animation may have, and the text that names them.
inline constexpr int minAnimationFrames = 4;
inline constexpr int maxAnimationFrames = 256;
inline constexpr const char* animationFrameCounts = "4, 8, 16, 32, 64, 128 or 256";
bool isAnimationFrameCount(int count);

// Frame f of count, for the look. Every frame starts from the still one:
// turn 32 (half a sector of the own texture) and move 24, each with the
// look's own added, and the look's rows to a depth step (4 by default).
// The steps below are in texture rows, whatever the rows to a depth step.
//
// The own texture: each frame moves the rings toward the viewer by the
// least whole depth step that lets count steps come back to the first
// frame: one step (an eighth of the spacing), or two (a quarter) for 4
// frames; the loop moves a whole ring or more, so no two of its frames are
// alike. From firstTurningCount frames on, each frame also turns the
// texture 256 / count units, a whole turn over the loop. A shorter loop
// does not turn: its turn would be a sector or half of one a frame, which
// changes the hue of every pixel or of most. So at every count at most half
// of the pixels change from one frame to the next, the last back to the
// first included (tests/conicview_test.cpp); with 4 frames that rests on
// the joints, since every pixel of the rings changes in two of the four
// steps.
//
// Any other texture repeats only every 256 rows and 256 columns, so each
// frame moves it 256 / count rows toward the viewer and turns it 256 /
// count units: the loop flies through the whole texture once and turns
// once round, and its last frame leads into the first as any frame into
// the next.
inline constexpr int firstTurningCount = 16;
conicarr::TunnelView tunnelView(const TunnelLook& look, int f, int count);

// The still tunnel picture: the animation's first frame, in its own colours
// (the own texture's palette, or any other texture's colours unreduced).
Picture tunnelPicture(const conicarr::ConicTables& tables, const TunnelLook& look, int scale);
