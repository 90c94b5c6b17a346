// The real conicview, run in a fresh directory on an array file made from
// the tables: the pictures it writes and the inputs it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <pty.h>
#if CONICVIEW_ANIMATION
#include <gif_lib.h>
#endif
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <conicarr/conic_tables.h>
#include <conicarr/tunnel_textures.h>
#include "companion_checks.h"
#include "program_runner.h"
#include "table_checks.h"

namespace fs = std::filesystem;

using namespace conicarr;

namespace {

struct Pixel {
    int r, g, b;
};

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    Pixel at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              3;
        return Pixel{rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Decoded decodePng(const fs::path& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

RunOptions conicview(std::vector<std::string> args)
{
    RunOptions options;
    options.program = CONICVIEW_BINARY;
    options.args = std::move(args);
    return options;
}

std::string tablesFile()
{
    const ConicTables& t = builtTables();
    return std::string(reinterpret_cast<const char*>(t.angle), tableCells) +
           std::string(reinterpret_cast<const char*>(t.depth), tableCells);
}

const std::string usageLine =
    "usage: conicview [-o DIR] [--scale N] [--texture NAME|FILE.png] [--fog on|off]\n"
    "                 [--turn N] [--move N] [--rows-per-depth N] [--repeats N] [--twist N]\n"
    "                 [--aspect square|crt] [--size WxH [--fit whole|fit|stretch]]\n"
    "                 [--animate [--frames N]] [FILE]\n";
const std::set<std::string> stillPictures{"conic-angle.png", "conic-depth.png", "conic-tunnel.png"};

bool haveAnimation()
{
    return CONICVIEW_ANIMATION != 0;
}

#if !CONICVIEW_ANIMATION
constexpr const char* animationMissing =
    "needs conicview built with giflib, and giflib to read its GIF (Debian package libgif-dev)";
#endif

#if CONICVIEW_ANIMATION
// A picture as one 0xRRGGBB value a pixel, row 0 first; nothingShown where
// no frame of an animation has put a pixel, or its disposal took it away.
using Canvas = std::vector<std::uint32_t>;
constexpr std::uint32_t nothingShown = 0xFF000000;

Canvas canvasOf(const Decoded& picture)
{
    Canvas canvas(picture.rgb.size() / 3);
    for (std::size_t i = 0; i < canvas.size(); ++i)
        canvas[i] = std::uint32_t{picture.rgb[3 * i]} << 16 | std::uint32_t{picture.rgb[3 * i + 1]} << 8 |
                    picture.rgb[3 * i + 2];
    return canvas;
}

// The animation's frames as a viewer shows them: each drawn over what the
// one before it left, after that one's disposal (none, back to the
// background, shown here as nothingShown, or back to what was there before).
struct Animation {
    int width = 0;
    int height = 0;
    bool loopsForever = false;
    std::vector<int> delays;     // hundredths of a second
    std::vector<int> disposals;  // DISPOSE_DO_NOT and the like
    std::vector<Canvas> frames;
    std::vector<std::vector<std::uint8_t>> indices;  // each frame's pixels as palette indices
};

Animation decodeGif(const fs::path& path)
{
    Animation animation;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount == 0) {
        ADD_FAILURE() << path << ": " << GifErrorString(gif ? gif->Error : error);
        if (gif)
            DGifCloseFile(gif, &error);
        return animation;
    }
    animation.width = gif->SWidth;
    animation.height = gif->SHeight;
    // The loop extension comes before the first frame, so giflib keeps it
    // with that frame: the application block, then its data block.
    const SavedImage& first = gif->SavedImages[0];
    for (int e = 0; e + 1 < first.ExtensionBlockCount; ++e) {
        const ExtensionBlock& b = first.ExtensionBlocks[e];
        const ExtensionBlock& data = first.ExtensionBlocks[e + 1];
        if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
            std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3)
            animation.loopsForever = data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
    Canvas canvas(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight), nothingShown);
    std::vector<std::uint8_t> indices(canvas.size(), 0);
    for (int f = 0; f < gif->ImageCount; ++f) {
        const SavedImage& image = gif->SavedImages[f];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, f, &control);
        animation.delays.push_back(control.DelayTime);
        animation.disposals.push_back(control.DisposalMode);
        const ColorMapObject* colours = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        const Canvas before = canvas;
        const auto at = [&](int x, int y) {
            return static_cast<std::size_t>(d.Top + y) * static_cast<std::size_t>(gif->SWidth) +
                   static_cast<std::size_t>(d.Left + x);
        };
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                if (index == control.TransparentColor)
                    continue;
                const GifColorType c = colours->Colors[index];
                canvas[at(x, y)] = std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
                indices[at(x, y)] = static_cast<std::uint8_t>(index);
            }
        }
        animation.frames.push_back(canvas);
        animation.indices.push_back(indices);
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                if (control.DisposalMode == DISPOSE_BACKGROUND)
                    canvas[at(x, y)] = nothingShown;
                else if (control.DisposalMode == DISPOSE_PREVIOUS)
                    canvas[at(x, y)] = before[at(x, y)];
            }
        }
    }
    DGifCloseFile(gif, &error);
    return animation;
}

#endif

// The names in dir, with a check that each picture among them is whole and
// that no temporary file is left.
std::set<std::string> wholePicturesIn(const fs::path& dir)
{
    std::set<std::string> names = entriesOf(dir);
    for (const std::string& name : names) {
        EXPECT_FALSE(name.starts_with(".")) << "left behind: " << name;
        if (name.ends_with(".png")) {
            EXPECT_GT(decodePng(dir / name).width, 0) << name;
        }
#if CONICVIEW_ANIMATION
        if (name.ends_with(".gif")) {
            EXPECT_FALSE(decodeGif(dir / name).frames.empty()) << name;
        }
#endif
    }
    return names;
}

void expectNear(Pixel p, Pixel want)
{
    EXPECT_NEAR(p.r, want.r, 1);
    EXPECT_NEAR(p.g, want.g, 1);
    EXPECT_NEAR(p.b, want.b, 1);
}

TEST(Conicview, DrawsTheTablesAndTheTunnel)
{
    ScratchDir dir;
    writeFile(dir.path / "conicarr.arr", tablesFile());
    const RunResult run = runProgram(dir.path, conicview({}));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "conic-angle.png\nconic-depth.png\nconic-tunnel.png\n");

    // Default scale 2: cell (x, y) is the block at (2x, 2y).
    const Decoded angle = decodePng(dir.path / "conic-angle.png");
    ASSERT_EQ(angle.width, 640);
    ASSERT_EQ(angle.height, 400);
    const auto cell = [](const Decoded& p, int x, int y) {
        const Pixel c = p.at(2 * x, 2 * y);
        const Pixel d = p.at(2 * x + 1, 2 * y + 1);
        EXPECT_TRUE(c.r == d.r && c.g == d.g && c.b == d.b) << "block of cell " << x << ", " << y;
        return c;
    };
    // Hue from the angle index: 0 red, 64 yellow-green, 128 cyan, 192 violet.
    expectNear(cell(angle, 160, 199), {255, 0, 0});
    expectNear(cell(angle, 319, 100), {128, 255, 0});
    expectNear(cell(angle, 160, 0), {0, 255, 255});
    expectNear(cell(angle, 0, 99), {128, 0, 255});
    for (int x = 161; x < 320; x += 7)
        expectNear(cell(angle, x, 100), {128, 255, 0});

    const Decoded depth = decodePng(dir.path / "conic-depth.png");
    ASSERT_EQ(depth.width, 640);
    expectNear(cell(depth, 160, 100), {0x44, 0x01, 0x54});  // depth 0: the dark end
    const Pixel corner = cell(depth, 0, 0);                 // depth 198: the light end
    EXPECT_GT(corner.r + corner.g, 400);
    EXPECT_LT(corner.b, 80);

    const Decoded tunnel = decodePng(dir.path / "conic-tunnel.png");
    ASSERT_EQ(tunnel.height, 400);
    const Pixel centre = cell(tunnel, 160, 100);
    EXPECT_EQ(centre.r + centre.g + centre.b, 0) << "the far end of the tunnel is dark";
    const Pixel edge = cell(tunnel, 0, 0);
    // The near end, in the corners, at full light: the dimmest texel there
    // sums to 189, the same texel three quarters as light to 142.
    EXPECT_GT(edge.r + edge.g + edge.b, 160) << "the near end of the tunnel is light";
    EXPECT_EQ(entriesOf(dir.path),
              (std::set<std::string>{"conicarr.arr", "conic-angle.png", "conic-depth.png", "conic-tunnel.png"}));
}

// Every colour exact, at scale 1: each picture's pixels pinned by their
// CRC-32 (docs/ shows these pictures, at the default scale), and the
// colours at the edges of the hue's six sectors and of the depth scale's
// eight steps by value, a half rounded up.
TEST(Conicview, DrawsExactColours)
{
    ScratchDir dir;
    writeFile(dir.path / "conicarr.arr", tablesFile());
    const RunResult run = runProgram(dir.path, conicview({"--scale", "1"}));
    ASSERT_EQ(run.exitStatus, 0);
    struct Pinned {
        const char* name;
        std::uint32_t crc;
    };
    for (const Pinned p : {Pinned{"conic-angle.png", 0xB1CE6873}, Pinned{"conic-depth.png", 0x227D56CE},
                           Pinned{"conic-tunnel.png", 0x4A95F9D3}}) {
        const Decoded picture = decodePng(dir.path / p.name);
        ASSERT_EQ(picture.rgb.size(), tableCells * 3) << p.name;
        EXPECT_EQ(crc32(0, picture.rgb.data(), static_cast<uInt>(picture.rgb.size())), p.crc) << p.name;
    }

    // The colour of the first cell whose table holds value.
    const auto colourOf = [](const Decoded& picture, const std::uint8_t* table, int value) {
        const std::uint8_t* cell = std::find(table, table + tableCells, value);
        EXPECT_NE(cell, table + tableCells) << "no cell holds " << value;
        const auto i = static_cast<std::size_t>(cell - table);
        return picture.at(static_cast<int>(i % screenColumns), static_cast<int>(i / screenColumns));
    };
    struct Colour {
        int value;
        Pixel want;
    };
    const ConicTables& t = builtTables();
    // Each sector starts on a primary or secondary; 64 and 192 are halfway
    // through theirs, 127.5 rounded up.
    const Decoded angle = decodePng(dir.path / "conic-angle.png");
    for (const Colour c :
         {Colour{0, {255, 0, 0}}, Colour{1, {255, 6, 0}}, Colour{42, {255, 251, 0}}, Colour{43, {253, 255, 0}},
          Colour{64, {128, 255, 0}}, Colour{85, {2, 255, 0}}, Colour{86, {0, 255, 4}}, Colour{128, {0, 255, 255}},
          Colour{170, {0, 4, 255}}, Colour{171, {2, 0, 255}}, Colour{192, {128, 0, 255}}, Colour{213, {253, 0, 255}},
          Colour{214, {255, 0, 251}}, Colour{255, {255, 0, 6}}}) {
        const Pixel p = colourOf(angle, t.angle, c.value);
        EXPECT_TRUE(p.r == c.want.r && p.g == c.want.g && p.b == c.want.b)
            << "angle " << c.value << ": " << p.r << ", " << p.g << ", " << p.b;
    }
    // Depths 0, 75, 100, 150 and 175 are on the scale's samples; the others
    // are between two, 198 the deepest cell.
    const Decoded depth = decodePng(dir.path / "conic-depth.png");
    for (const Colour c :
         {Colour{0, {0x44, 0x01, 0x54}}, Colour{13, {70, 21, 103}}, Colour{26, {72, 41, 121}},
          Colour{75, {0x31, 0x68, 0x8E}}, Colour{76, {49, 105, 142}}, Colour{100, {0x26, 0x82, 0x8E}},
          Colour{150, {0x35, 0xB7, 0x79}}, Colour{175, {0x6D, 0xCD, 0x59}}, Colour{198, {241, 229, 41}}}) {
        const Pixel p = colourOf(depth, t.depth, c.value);
        EXPECT_TRUE(p.r == c.want.r && p.g == c.want.g && p.b == c.want.b)
            << "depth " << c.value << ": " << p.r << ", " << p.g << ", " << p.b;
    }
}

#if CONICVIEW_ANIMATION
// What the texture shows at each (angle, depth) of a frame, as a kind of
// texel, -1 where no cell has those values or the pixel is too dark to
// tell. The shade depends on the cell's depth, not on the texture, so a kind
// is told by its colour's proportions of red, green and blue, which shading
// keeps; the kinds are those frame 0 shows.
struct TexelKinds {
    std::vector<std::array<double, 3>> proportions;

    explicit TexelKinds(const Canvas& frame)
    {
        for (const std::uint32_t pixel : frame)
            if (kindOf(pixel) < 0 && bright(pixel))
                proportions.push_back(proportionsOf(pixel));
    }
    static bool bright(std::uint32_t pixel)
    {
        return std::max({pixel >> 16 & 255, pixel >> 8 & 255, pixel & 255}) >= 64;
    }
    static std::array<double, 3> proportionsOf(std::uint32_t pixel)
    {
        const double most = std::max({pixel >> 16 & 255, pixel >> 8 & 255, pixel & 255});
        return {(pixel >> 16 & 255) / most, (pixel >> 8 & 255) / most, (pixel & 255) / most};
    }
    int kindOf(std::uint32_t pixel) const
    {
        if (pixel == nothingShown || !bright(pixel))
            return -1;
        const std::array<double, 3> p = proportionsOf(pixel);
        for (std::size_t k = 0; k < proportions.size(); ++k)
            if (std::abs(p[0] - proportions[k][0]) < 0.06 && std::abs(p[1] - proportions[k][1]) < 0.06 &&
                std::abs(p[2] - proportions[k][2]) < 0.06)
                return static_cast<int>(k);
        return -1;
    }
};

using KindMap = std::vector<int>;  // [angle * 256 + depth]
KindMap kindsOf(const Canvas& frame, const TexelKinds& kinds, int scale)
{
    const ConicTables& t = builtTables();
    KindMap map(256 * 256, -1);
    for (int y = 0; y < screenRows; ++y) {
        for (int x = 0; x < screenColumns; ++x) {
            const std::size_t i = cellIndex(x, y);
            const std::uint32_t pixel =
                frame[static_cast<std::size_t>(y * scale) * screenColumns * static_cast<std::size_t>(scale) +
                      static_cast<std::size_t>(x * scale)];
            map[static_cast<std::size_t>(t.angle[i]) * 256 + t.depth[i]] = kinds.kindOf(pixel);
        }
    }
    return map;
}

// Whether next shows frame turned by turn and moved steps depth steps
// toward the viewer: the kind next shows at (a, d) is the one frame shows at
// (a + turn, d - steps).
bool movedBy(const KindMap& frame, const KindMap& next, int turn, int steps)
{
    int compared = 0;
    for (int a = 0; a < 256; ++a) {
        for (int d = std::max(steps, 0); d < 256 && d - steps < 256; ++d) {
            const int want = next[static_cast<std::size_t>(a) * 256 + static_cast<std::size_t>(d)];
            const int had =
                frame[static_cast<std::size_t>((a + turn) & 255) * 256 + static_cast<std::size_t>(d - steps)];
            if (want < 0 || had < 0)
                continue;
            if (want != had)
                return false;
            ++compared;
        }
    }
    return compared > 10000;
}

// The rings' spacing in depth steps: the least shift along the tunnel that
// leaves a frame's texture as it was.
int ringSpacing(const KindMap& frame)
{
    for (int spacing = 1; spacing < 128; ++spacing)
        if (movedBy(frame, frame, 0, spacing))
            return spacing;
    return 0;
}
#endif

// The pictures docs/ shows, as make preview made them (the GIF with
// --scale 1) and docs/view_pictures.sh, stay what they are: each PNG pixel
// for pixel (its bytes are zlib's, which may pack them otherwise), the GIF
// byte for byte.
TEST(Conicview, DrawsThePicturesDocsShow)
{
    const fs::path docs = fs::path(CONICARR_SOURCE_DIR) / "docs";
    ScratchDir dir;
    writeFile(dir.path / "conicarr.arr", tablesFile());
    ASSERT_EQ(runProgram(dir.path, conicview({})).exitStatus, 0);
    for (const char* name : {"conic-angle.png", "conic-depth.png", "conic-tunnel.png"}) {
        const Decoded made = decodePng(dir.path / name), shown = decodePng(docs / name);
        EXPECT_EQ(made.width, shown.width) << name;
        EXPECT_TRUE(made.rgb == shown.rgb) << name << " is not the picture in docs/";
    }
    // docs/view_pictures.sh's, which docs/library.md shows.
    struct Shown {
        const char* name;
        std::vector<std::string> args;
    };
    const std::vector<std::string> view{"--scale", "1", "--texture", "checkerboard"};
    const auto viewWith = [&view](std::vector<std::string> args) {
        args.insert(args.begin(), view.begin(), view.end());
        return args;
    };
    const Shown shownPictures[] = {
        {"view-still.png", view},
        {"view-turn.png", viewWith({"--turn", "16"})},
        {"view-move.png", viewWith({"--move", "16"})},
        {"view-rows-per-depth.png", viewWith({"--rows-per-depth", "8"})},
        {"view-repeats.png", viewWith({"--repeats", "3"})},
        {"view-twist.png", viewWith({"--twist", "2"})},
        {"frame-column-row-factors.png", {"--aspect", "crt", "--scale", "5"}},
        {"frame-stretched.png", {"--size", "400x180", "--fit", "stretch"}},
        {"frame-placed.png", {"--size", "400x300"}},
        {"frame-placed-crt.png", {"--size", "480x300", "--aspect", "crt", "--fit", "fit"}},
    };
    for (const Shown& p : shownPictures) {
        ASSERT_EQ(runProgram(dir.path, conicview(p.args)).exitStatus, 0) << p.name;
        const Decoded made = decodePng(dir.path / "conic-tunnel.png"), shown = decodePng(docs / p.name);
        EXPECT_EQ(made.width, shown.width) << p.name;
        EXPECT_TRUE(made.rgb == shown.rgb) << p.name << " is not what docs/view_pictures.sh makes";
    }
    if (!haveAnimation())
        return;
    ASSERT_EQ(runProgram(dir.path, conicview({"--animate", "--scale", "1"})).exitStatus, 0);
    EXPECT_TRUE(readFile(dir.path / "conic-tunnel.gif") == readFile(docs / "conic-tunnel.gif"))
        << "conic-tunnel.gif is not the one in docs/";
}

// The tunnel in motion, for every frame count there is: a GIF that loops
// forever, 4/100 s a frame, each frame drawn over the last without disposal,
// every pixel shown, the first frame the still tunnel picture exactly, no
// two frames alike, and every step, the one from the last frame back to the
// first included, the same motion: the rings moved toward the viewer by at
// least one depth step and at most a quarter of their spacing (so they
// never seem to stand, invert or go back), and turned by the same amount,
// from 16 frames on by at least one unit. And no step strobes: at most half
// of the pixels change their palette index from one frame to the next.
TEST(Conicview, AnimatesTheTunnelInASeamlessLoopOfSmallEqualSteps)
{
#if CONICVIEW_ANIMATION
    for (const int frames : {4, 8, 16, 32, 64, 128, 256}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        std::vector<std::string> args{"--animate", "--scale", "1"};
        if (frames != 32)
            args.push_back(frames == 4 ? "--frames=4" : "--frames");
        if (frames != 32 && frames != 4)
            args.push_back(std::to_string(frames));
        const RunResult run = runProgram(dir.path, conicview(args));
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, "conic-angle.png\nconic-depth.png\nconic-tunnel.png\nconic-tunnel.gif\n");

        const Animation animation = decodeGif(dir.path / "conic-tunnel.gif");
        EXPECT_EQ(animation.width, 320);
        EXPECT_EQ(animation.height, 200);
        EXPECT_TRUE(animation.loopsForever);
        ASSERT_EQ(animation.frames.size(), static_cast<std::size_t>(frames));
        EXPECT_EQ(animation.delays, std::vector<int>(animation.frames.size(), 4));
        EXPECT_EQ(animation.disposals, std::vector<int>(animation.frames.size(), DISPOSE_DO_NOT));
        EXPECT_EQ(animation.frames.front(), canvasOf(decodePng(dir.path / "conic-tunnel.png")));
        for (std::size_t f = 0; f < animation.frames.size(); ++f) {
            EXPECT_EQ(std::count(animation.frames[f].begin(), animation.frames[f].end(), nothingShown), 0)
                << "frame " << f;
            for (std::size_t g = f + 1; g < animation.frames.size(); ++g)
                if (animation.frames[f] == animation.frames[g])
                    ADD_FAILURE() << "frames " << f << " and " << g << " are alike";
        }

        const TexelKinds kinds(animation.frames.front());
        std::vector<KindMap> maps;
        for (const Canvas& frame : animation.frames)
            maps.push_back(kindsOf(frame, kinds, 1));
        const int spacing = ringSpacing(maps[0]);
        ASSERT_GE(spacing, 4) << "rings too close to move a depth step at most a quarter of their spacing";
        int turn = -1, steps = -1;
        for (int d = 0; d < spacing && turn < 0; ++d)
            for (int t = 0; t < 256 && turn < 0; ++t)
                if (movedBy(maps[0], maps[1], t, d))
                    turn = t, steps = d;
        ASSERT_GE(turn, 0) << "no motion takes frame 0 to frame 1";
        EXPECT_GE(steps, 1) << "the step from frame 0 only turns: the rings stand";
        EXPECT_LE(4 * steps, spacing) << "the rings move " << steps << " depth steps a frame, spaced " << spacing;
        // Round the tunnel too, from 16 frames on, toward greater angles, by
        // at most a quarter turn a frame.
        if (frames >= 16) {
            EXPECT_GE(turn, 1) << "the rings do not turn";
        }
        EXPECT_LE(4 * turn, 256) << "a turn of " << turn << " units a frame";
        for (std::size_t f = 1; f < maps.size(); ++f)
            EXPECT_TRUE(movedBy(maps[f], maps[(f + 1) % maps.size()], turn, steps))
                << "the step from frame " << f << " is not the step from frame 0";

        std::size_t most = 0;
        for (std::size_t f = 0; f < animation.indices.size(); ++f) {
            const std::vector<std::uint8_t>& from = animation.indices[f];
            const std::vector<std::uint8_t>& to = animation.indices[(f + 1) % animation.indices.size()];
            std::size_t changed = 0;
            for (std::size_t i = 0; i < from.size(); ++i)
                changed += from[i] != to[i];
            most = std::max(most, changed);
            EXPECT_LE(2 * changed, from.size())
                << "the step from frame " << f << " changes " << changed << " of " << from.size() << " pixels";
        }
        std::printf("%d frames: a step changes at most %.2f%% of the pixels\n", frames,
                    100.0 * static_cast<double>(most) / (screenColumns * screenRows));
    }
#else
    GTEST_SKIP() << animationMissing;
#endif
}

// The GIF at every scale as a viewer shows it: its first frame is the PNG,
// and every frame is the one at scale 1 with each pixel a block of scale x
// scale pixels.
TEST(Conicview, AnimatesAtEveryScaleAsAtScaleOne)
{
#if CONICVIEW_ANIMATION
    const auto animate = [](const fs::path& dir, const std::vector<std::string>& scale) {
        writeFile(dir / "conicarr.arr", tablesFile());
        std::vector<std::string> args{"--animate", "--frames", "4"};
        args.insert(args.end(), scale.begin(), scale.end());
        const RunResult run = runProgram(dir, conicview(args));
        EXPECT_EQ(run.exitStatus, 0);
        return decodeGif(dir / "conic-tunnel.gif");
    };
    ScratchDir small;
    const Animation one = animate(small.path, {"--scale", "1"});
    ASSERT_EQ(one.frames.size(), 4u);
    for (const int scale : {2, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        ScratchDir dir;
        const Animation animation = animate(dir.path, scale == 2 ? std::vector<std::string>{}
                                                                 : std::vector<std::string>{"--scale=3"});
        const Decoded png = decodePng(dir.path / "conic-tunnel.png");
        ASSERT_EQ(png.width, screenColumns * scale);
        ASSERT_EQ(animation.width, png.width);
        ASSERT_EQ(animation.height, png.height);
        ASSERT_EQ(animation.frames.size(), 4u);
        EXPECT_EQ(animation.disposals, std::vector<int>(4, DISPOSE_DO_NOT));
        const Canvas still = canvasOf(png);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < still.size(); ++i)
            differ += animation.frames[0][i] != still[i];
        EXPECT_EQ(differ, 0u) << "pixels of frame 0 unlike the PNG, of " << still.size();
        for (std::size_t f = 0; f < animation.frames.size(); ++f) {
            std::size_t unlike = 0;
            for (int y = 0; y < animation.height; ++y)
                for (int x = 0; x < animation.width; ++x)
                    unlike += animation.frames[f][static_cast<std::size_t>(y * animation.width + x)] !=
                              one.frames[f][cellIndex(x / scale, y / scale)];
            EXPECT_EQ(unlike, 0u) << "pixels of frame " << f << " unlike frame " << f << " at scale 1";
        }
    }
#else
    GTEST_SKIP() << animationMissing;
#endif
}

// The colour of a pixel as 0xRRGGBB, and one the checks take as anything.
constexpr std::uint32_t anyColour = 0xFF000000;

std::uint32_t rgbOf(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// The view of frame f of an animation of 16 frames of a texture not
// conicview's own, frame 0 the still picture's: turn 32 and move 24 at
// first, 4 texture rows a depth step, each frame turning 256 / 16 units and
// moving 256 / 16 rows toward the viewer, once through the texture.
// What the options ask the tunnel to show: texels 0xAABBGGRR, or none for
// conicview's own texture; turn and move are added to the still view's.
struct Look {
    std::vector<std::uint32_t> texels;
    bool fog = true;
    int repeats = 1;
    int twist = 0;
    int turn = 0, move = 0, rowsPerDepth = 4;
};

struct ViewAt {
    int turn, move;
};
ViewAt viewOfFrame(const Look& look, int f)
{
    return ViewAt{32 + look.turn + 16 * f, 24 + look.move - 16 * f};
}

// Each cell's colour, 320 x 200, by the definition: the texel at row
// (depth * 4 + move) & 255 and column (angle * repeats + turn + depth *
// twist) & 255, each colour byte c fogged to (c * s + 127) / 255 by the
// fog's shade s of the cell's depth.
std::vector<std::uint32_t> expectedCells(const Look& look, ViewAt view)
{
    const ConicTables& t = builtTables();
    std::array<std::uint8_t, 256> shades{};
    makeFogShades(shades.data());
    std::vector<std::uint32_t> cells(tableCells);
    for (std::size_t i = 0; i < tableCells; ++i) {
        const int angle = t.angle[i], depth = t.depth[i];
        const int row = (depth * look.rowsPerDepth + view.move) & 255;
        const int column = (angle * look.repeats + view.turn + depth * look.twist) & 255;
        const std::uint32_t texel = look.texels[static_cast<std::size_t>(row * 256 + column)];
        const int s = look.fog ? shades[static_cast<std::size_t>(depth)] : 255;
        const auto fogged = [s](std::uint32_t c) {
            return static_cast<int>((c * static_cast<unsigned>(s) + 127) / 255);
        };
        cells[i] = rgbOf(fogged(texel & 255), fogged(texel >> 8 & 255), fogged(texel >> 16 & 255));
    }
    return cells;
}

// The own texture's cells for a look, from the default picture: the cell
// at (angle, depth) shows what the default shows at ((angle * repeats +
// turn + depth * twist) & 255, depth), the shade being the depth's (a look
// of the own texture moved along, or of other rows to a depth step, is not
// for this); anyColour where
// no cell of the default has those values.
std::vector<std::uint32_t> ownCells(const Decoded& still, const Look& look)
{
    const ConicTables& t = builtTables();
    std::vector<std::uint32_t> byAngleAndDepth(256 * 256, anyColour);
    for (std::size_t i = 0; i < tableCells; ++i) {
        const Pixel p = still.at(static_cast<int>(i % screenColumns), static_cast<int>(i / screenColumns));
        byAngleAndDepth[std::size_t{t.angle[i]} * 256 + t.depth[i]] = rgbOf(p.r, p.g, p.b);
    }
    std::vector<std::uint32_t> cells(tableCells);
    for (std::size_t i = 0; i < tableCells; ++i) {
        const int angle = (t.angle[i] * look.repeats + look.turn + t.depth[i] * look.twist) & 255;
        cells[i] = byAngleAndDepth[static_cast<std::size_t>(angle) * 256 + t.depth[i]];
    }
    return cells;
}

#if CONICVIEW_ANIMATION
// A colour in the GIF's cube: each channel to level (c * (n - 1) + 127) /
// 255 of its n (6 red, 7 green, 6 blue), shown as L * 255 / (n - 1) rounded.
std::uint32_t inCube(std::uint32_t colour)
{
    const auto reduced = [](std::uint32_t c, int n) {
        const int level = (static_cast<int>(c) * (n - 1) + 127) / 255;
        return (2 * level * 255 + (n - 1)) / (2 * (n - 1));
    };
    return rgbOf(reduced(colour >> 16 & 255, 6), reduced(colour >> 8 & 255, 7), reduced(colour & 255, 6));
}
#endif

// Where a frame of width x height pixels stands in a picture of
// pictureWidth x pictureHeight; a picture of 0 x 0 is the frame alone.
struct Placed {
    int width, height;
    int x = 0, y = 0;
    int pictureWidth = 0, pictureHeight = 0;
    int wide() const { return pictureWidth > 0 ? pictureWidth : width; }
    int tall() const { return pictureHeight > 0 ? pictureHeight : height; }
};

// Checks a picture (0xRRGGBB each pixel) against the cells: pixel (px, py)
// of the frame shows the cell under its centre, column ((2 px + 1) * 320) /
// (2 width) and row ((2 py + 1) * 200) / (2 height), which for whole
// factors is the block of pixels of each cell; around the frame the
// picture is black.
void expectShowsCells(const std::vector<std::uint32_t>& picture, const Placed& frame,
                      const std::vector<std::uint32_t>& cells, const std::string& what)
{
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(frame.wide()) * static_cast<std::size_t>(frame.tall())) << what;
    std::size_t unlike = 0, compared = 0, margin = 0;
    std::string first;
    for (int y = 0; y < frame.tall(); ++y) {
        for (int x = 0; x < frame.wide(); ++x) {
            const std::uint32_t got = picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.wide()) +
                                              static_cast<std::size_t>(x)];
            const int px = x - frame.x, py = y - frame.y;
            if (px < 0 || py < 0 || px >= frame.width || py >= frame.height) {
                margin += got != 0;
                continue;
            }
            const int column = (2 * px + 1) * screenColumns / (2 * frame.width);
            const int row = (2 * py + 1) * screenRows / (2 * frame.height);
            const std::uint32_t want = cells[cellIndex(column, row)];
            if (want == anyColour)
                continue;
            ++compared;
            if (got != want && unlike++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "first at (%d, %d): %06X, not %06X", x, y, got, want);
                first = text;
            }
        }
    }
    EXPECT_EQ(unlike, 0u) << what << ": pixels unlike their cells, of " << compared << "; " << first;
    EXPECT_EQ(margin, 0u) << what << ": pixels not black around the frame";
    EXPECT_GT(2 * compared, static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height))
        << what << ": too few pixels compared";
}

std::vector<std::uint32_t> coloursOf(const Decoded& picture)
{
    std::vector<std::uint32_t> colours(picture.rgb.size() / 3);
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = rgbOf(picture.rgb[3 * i], picture.rgb[3 * i + 1], picture.rgb[3 * i + 2]);
    return colours;
}

// A PNG of the given format (PNG_FORMAT_RGBA, _RGB, _GA...), through libpng.
void writePng(const fs::path& path, int width, int height, png_uint_32 format, const std::vector<std::uint8_t>& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr)) << image.message;
}

// Texel (column, row) of a picture as textureFromPixels samples it: the
// pixel nearest the texel's centre, laid over black.
std::vector<std::uint32_t> sampled(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint32_t> texels(256 * 256);
    for (int row = 0; row < 256; ++row) {
        for (int column = 0; column < 256; ++column) {
            const int x = (2 * column + 1) * width / 512, y = (2 * row + 1) * height / 512;
            const std::uint8_t* p =
                &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                      4];
            const auto over = [a = p[3]](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
            texels[static_cast<std::size_t>(row * 256 + column)] = 0xFF000000u | over(p[2]) << 16 | over(p[1]) << 8 |
                                                                   over(p[0]);
        }
    }
    return texels;
}

std::vector<std::uint32_t> libraryTexture(const char* name)
{
    TextureKind kind{};
    EXPECT_TRUE(findTexture(name, kind)) << name;
    std::vector<std::uint32_t> texels(256 * 256);
    EXPECT_TRUE(makeTexture(kind, texels.data())) << name;
    return texels;
}

// The texture pictures the tests give conicview, and the texels each
// should become.
struct TexturePictures {
    std::vector<std::uint32_t> square, small, greyAlpha;

    explicit TexturePictures(const fs::path& dir)
    {
        // 256 x 256, opaque: every texel its own pixel.
        std::vector<std::uint8_t> rgba(256 * 256 * 4);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                std::uint8_t* p = &rgba[static_cast<std::size_t>(y * 256 + x) * 4];
                p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y),
                p[2] = static_cast<std::uint8_t>(x * 7 ^ y * 3), p[3] = 255;
                square.push_back(0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
            }
        writePng(dir / "square.png", 256, 256, PNG_FORMAT_RGBA, rgba);
        // 3 x 5, no alpha: sampled, each pixel a block of texels.
        std::vector<std::uint8_t> rgb, small4;
        for (int i = 0; i < 15; ++i) {
            const std::uint8_t c[3] = {static_cast<std::uint8_t>(17 * i), static_cast<std::uint8_t>(250 - 13 * i),
                                       static_cast<std::uint8_t>(i % 2 ? 200 : 40)};
            rgb.insert(rgb.end(), c, c + 3);
            small4.insert(small4.end(), c, c + 3);
            small4.push_back(255);
        }
        writePng(dir / "small.PNG", 3, 5, PNG_FORMAT_RGB, rgb);
        small = sampled(3, 5, small4);
        // 2 x 2 grey with alpha: laid over black.
        const std::vector<std::uint8_t> ga{200, 255, 200, 128, 90, 0, 250, 30};
        writePng(dir / "grey alpha.png", 2, 2, PNG_FORMAT_GA, ga);
        std::vector<std::uint8_t> ga4;
        for (std::size_t i = 0; i < ga.size(); i += 2)
            ga4.insert(ga4.end(), {ga[i], ga[i], ga[i], ga[i + 1]});
        greyAlpha = sampled(2, 2, ga4);
    }
};

// The tunnel picture and each frame of its GIF show the texture the options
// name, repeated, twisted and fogged as they say, at the frame size the
// aspect and scale give: the PNG exactly, and the GIF in the colour cube
// (conicview's own texture: in its own colours, as the default picture
// shows them).
TEST(Conicview, DrawsTheTunnelTheOptionsAskFor)
{
    ScratchDir pictures;
    const TexturePictures textures(pictures.path);
    ScratchDir plain;
    writeFile(plain.path / "conicarr.arr", tablesFile());
    ASSERT_EQ(runProgram(plain.path, conicview({"--scale", "1"})).exitStatus, 0);
    const Decoded still = decodePng(plain.path / "conic-tunnel.png");

    struct Case {
        const char* name;
        std::vector<std::string> args;
        Look look;
        Placed frame;
    };
    const auto own = [](bool fog, int repeats, int twist) { return Look{{}, fog, repeats, twist}; };
    const auto texture = [](std::vector<std::uint32_t> texels, bool fog, int repeats = 1, int twist = 0) {
        return Look{std::move(texels), fog, repeats, twist};
    };
    const auto turned = [](Look look, int turn, int move, int rowsPerDepth) {
        look.turn = turn, look.move = move, look.rowsPerDepth = rowsPerDepth;
        return look;
    };
    const Case cases[] = {
        {"plasma", {"--texture", "plasma"}, texture(libraryTexture("plasma"), true), {320, 200}},
        {"xor, no fog", {"--texture=xor", "--fog", "off"}, texture(libraryTexture("xor"), false), {320, 200}},
        {"checkerboard, fog on",
         {"--texture", "checkerboard", "--fog=on"},
         texture(libraryTexture("checkerboard"), true),
         {320, 200}},
        {"bricks at scale 2",
         {"--texture", "bricks", "--scale", "2"},
         texture(libraryTexture("bricks"), true),
         {640, 400}},
        {"rings, 3 repeats",
         {"--texture", "rings", "--repeats", "3"},
         texture(libraryTexture("rings"), true, 3),
         {320, 200}},
        {"a PNG of 256 x 256, as it is",
         {"--texture", "../pictures/square.png", "--fog", "off"},
         texture(textures.square, false),
         {320, 200}},
        {"a PNG of 3 x 5, sampled", {"--texture", "../pictures/small.PNG"}, texture(textures.small, true), {320, 200}},
        {"grey and alpha over black",
         {"--texture", "../pictures/grey alpha.png", "--fog", "off"},
         texture(textures.greyAlpha, false),
         {320, 200}},
        {"xor twisted back, 2 repeats",
         {"--texture", "xor", "--twist", "-3", "--repeats=2", "--fog", "off"},
         texture(libraryTexture("xor"), false, 2, -3),
         {320, 200}},
        {"a PNG twisted on, 16 repeats",
         {"--texture", "../pictures/square.png", "--twist=+7", "--repeats", "16"},
         texture(textures.square, true, 16, 7),
         {320, 200}},
        {"plasma on a 4:3 screen",
         {"--texture", "plasma", "--aspect", "crt"},
         texture(libraryTexture("plasma"), true),
         {320, 240}},
        {"xor on a 4:3 screen at scale 5: 5 x 6 pixels a cell",
         {"--texture", "xor", "--aspect=crt", "--scale", "5", "--fog=off"},
         texture(libraryTexture("xor"), false),
         {1600, 1200}},
        {"xor turned back, moved on, 8 rows a depth step",
         {"--texture", "xor", "--turn", "-40", "--move=+100", "--rows-per-depth", "8", "--fog", "off"},
         turned(texture(libraryTexture("xor"), false), -40, 100, 8),
         {320, 200}},
        {"plasma turned, moved back, 1 row a depth step, twisted",
         {"--texture", "plasma", "--turn=255", "--move", "-255", "--rows-per-depth=1", "--twist", "-1"},
         turned(texture(libraryTexture("plasma"), true, 1, -1), 255, -255, 1),
         {320, 200}},
        {"own, turned", {"--turn", "100"}, turned(own(true, 1, 0), 100, 0, 4), {320, 200}},
        {"own, twisted", {"--twist", "5"}, own(true, 1, 5), {320, 200}},
        {"own, 4 repeats twisted back", {"--repeats", "4", "--twist", "-255"}, own(true, 4, -255), {320, 200}},
        {"own on a 4:3 screen at scale 3", {"--aspect", "crt", "--scale=3"}, own(true, 1, 0), {960, 720}},
        // Placed in a picture of its own size: whole factors 2, centred;
        // the largest 16:10 frame, the odd pixel of the margin below; the
        // largest 4:3 one; all of it.
        {"xor placed by whole factors",
         {"--texture", "xor", "--size", "700x500"},
         texture(libraryTexture("xor"), true),
         {640, 400, 30, 50, 700, 500}},
        {"xor placed to fit",
         {"--texture", "xor", "--size=700x500", "--fit", "fit", "--fog=off"},
         texture(libraryTexture("xor"), false),
         {700, 437, 0, 31, 700, 500}},
        {"plasma placed to fit a 4:3 screen",
         {"--texture", "plasma", "--size", "700x500", "--aspect", "crt", "--fit=fit"},
         texture(libraryTexture("plasma"), true),
         {666, 500, 17, 0, 700, 500}},
        {"own, stretched", {"--size", "333x211", "--fit", "stretch"}, own(true, 1, 0), {333, 211, 0, 0, 333, 211}},
        {"own, whole factors of a 4:3 screen",
         {"--size", "1700x1300", "--aspect", "crt", "--twist", "2"},
         own(true, 1, 2),
         {1600, 1200, 50, 50, 1700, 1300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        fs::create_directory(dir.path / "run");
        writeFile(dir.path / "run" / "conicarr.arr", tablesFile());
        std::vector<std::string> args = c.args;
        if (std::find(args.begin(), args.end(), "--scale") == args.end() &&
            std::find(args.begin(), args.end(), "--scale=3") == args.end())
            args.insert(args.end(), {"--scale", "1"});
        const bool animate = haveAnimation() && c.frame.wide() * c.frame.tall() <= 700 * 500;
        if (animate)
            args.insert(args.end(), {"--animate", "--frames", "16"});
        // The pictures given by a path from the run's directory.
        fs::create_directory_symlink(pictures.path, dir.path / "pictures");
        const RunResult run = runProgram(dir.path / "run", conicview(args));
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::vector<std::uint32_t> cells = c.look.texels.empty() ? ownCells(still, c.look)
                                                                       : expectedCells(c.look, viewOfFrame(c.look, 0));
        const Decoded tunnel = decodePng(dir.path / "run" / "conic-tunnel.png");
        ASSERT_EQ(tunnel.width, c.frame.wide());
        ASSERT_EQ(tunnel.height, c.frame.tall());
        expectShowsCells(coloursOf(tunnel), c.frame, cells, "conic-tunnel.png");
        // The tables' pictures keep their square pixels.
        const Decoded angle = decodePng(dir.path / "run" / "conic-angle.png");
        EXPECT_EQ(angle.height * screenColumns, angle.width * screenRows);
#if CONICVIEW_ANIMATION
        if (!animate)
            continue;
        const Animation animation = decodeGif(dir.path / "run" / "conic-tunnel.gif");
        ASSERT_EQ(animation.width, c.frame.wide());
        ASSERT_EQ(animation.height, c.frame.tall());
        ASSERT_EQ(animation.frames.size(), 16u);
        if (c.look.texels.empty()) {
            EXPECT_EQ(animation.frames[0], canvasOf(tunnel)) << "the own texture's GIF is in the PNG's colours";
            continue;
        }
        for (std::size_t f = 0; f < animation.frames.size(); ++f) {
            std::vector<std::uint32_t> frameCells = expectedCells(c.look, viewOfFrame(c.look, static_cast<int>(f)));
            std::transform(frameCells.begin(), frameCells.end(), frameCells.begin(), inCube);
            expectShowsCells(animation.frames[f], c.frame, frameCells, "GIF frame " + std::to_string(f));
        }
#endif
    }
}

// The own texture named, and every default given, make the default
// pictures byte for byte; without the fog it shows its eight colours at
// full light, which the fogged picture reaches only at the deepest cells, nearest the viewer.
TEST(Conicview, DrawsTheDefaultsByteForByte)
{
    std::vector<std::string> gif;
    if (haveAnimation())
        gif = {"--animate", "--frames", "8"};
    const auto run = [&gif](const fs::path& dir, std::vector<std::string> args) {
        writeFile(dir / "conicarr.arr", tablesFile());
        args.insert(args.end(), gif.begin(), gif.end());
        const RunResult result = runProgram(dir, conicview(args));
        EXPECT_EQ(result.exitStatus, 0) << result.err;
    };
    ScratchDir plain, named, unfogged;
    run(plain.path, {});
    run(named.path, {"--texture", "sectors", "--fog", "on", "--repeats", "1", "--twist", "0", "--aspect", "square"});
    run(unfogged.path, {"--fog", "off"});
    for (const std::string picture : {"conic-tunnel.png", "conic-tunnel.gif"}) {
        if (picture.ends_with(".gif") && !haveAnimation())
            continue;
        EXPECT_EQ(readFile(named.path / picture), readFile(plain.path / picture)) << picture;
    }
    const Decoded fogged = decodePng(plain.path / "conic-tunnel.png");
    const Decoded clear = decodePng(unfogged.path / "conic-tunnel.png");
    ASSERT_EQ(clear.rgb.size(), fogged.rgb.size());
    const std::vector<std::uint32_t> foggedColours = coloursOf(fogged), clearColours = coloursOf(clear);
    const std::set<std::uint32_t> colours(clearColours.begin(), clearColours.end());
    EXPECT_EQ(colours.size(), 8u) << "the own texture's eight texels";
    const ConicTables& t = builtTables();
    for (std::size_t i = 0; i < foggedColours.size(); ++i) {
        const std::size_t cell = cellIndex(static_cast<int>(i % 640) / 2, static_cast<int>(i / 640) / 2);
        if (t.depth[cell] >= 198) {
            EXPECT_EQ(foggedColours[i], clearColours[i]) << "pixel " << i << " near the viewer";
        }
        if (t.depth[cell] == 0) {
            EXPECT_EQ(foggedColours[i], 0u) << "pixel " << i << " at the far end";
            EXPECT_NE(clearColours[i], 0u) << "pixel " << i << " at the far end, in full light";
        }
    }
#if CONICVIEW_ANIMATION
    EXPECT_EQ(decodeGif(unfogged.path / "conic-tunnel.gif").frames.front(), canvasOf(clear));
#endif
}

// Options in the forms other tools take: joined values, --name=value,
// options after the operand, and -- before an operand that looks like one.
TEST(Conicview, TakesAFileADirectoryAndAScale)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int width;
    };
    const Case cases[] = {
        {{"--scale", "1", "-o", "out", "longer.arr"},
         "out/conic-angle.png\nout/conic-depth.png\nout/conic-tunnel.png\n",
         320},
        {{"-oout/", "--scale=1", "longer.arr"},
         "out/conic-angle.png\nout/conic-depth.png\nout/conic-tunnel.png\n",
         320},
        {{"longer.arr", "-o", "out", "--scale=8"},
         "out/conic-angle.png\nout/conic-depth.png\nout/conic-tunnel.png\n",
         2560},
        {{"--scale", "3", "--", "-dashed.arr"}, "conic-angle.png\nconic-depth.png\nconic-tunnel.png\n", 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        ScratchDir dir;
        writeFile(dir.path / "longer.arr", tablesFile() + "a tail conicarr left alone");
        writeFile(dir.path / "-dashed.arr", tablesFile());
        fs::create_directory(dir.path / "out");
        const RunResult run = runProgram(dir.path, conicview(c.args));
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.out);
        const fs::path depthPath = dir.path / (c.out.starts_with("out/") ? "out/conic-depth.png" : "conic-depth.png");
        const Decoded depth = decodePng(depthPath);
        ASSERT_EQ(depth.width, c.width);
        ASSERT_EQ(depth.height, c.width * 200 / 320);
        const int s = c.width / 320;
        expectNear(depth.at(160 * s, 100 * s), {0x44, 0x01, 0x54});
    }
}

// Help and version on standard output, status 0; a standard output that
// cannot take them is said on standard error, status 1.
TEST(Conicview, HelpAndVersionGoToStandardOutput)
{
    expectHelpAndVersion(conicview({}), "conicview", usageLine);
}

// The help names every option; the animation's say when this build has no
// giflib for them.
TEST(Conicview, HelpSaysWhatTheAnimationNeeds)
{
    ScratchDir dir;
    const RunResult run = runProgram(dir.path, conicview({"--help"}));
    EXPECT_EQ(run.exitStatus, 0);
    const std::string needs = "               needs giflib (libgif-dev): not in this build\n";
    const std::string animate = "  --animate    also write conic-tunnel.gif\n";
    const std::string frames = "  --frames N   frames of the animation: 4, 8, 16, 32, 64, 128 or 256 (default 32)\n";
    const std::string tail = "  -h, --help   show this help\n  --version    show the version\n";
    const std::string options = haveAnimation() ? animate + frames + tail : animate + needs + frames + needs + tail;
    EXPECT_NE(run.out.find(options), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("giflib") == std::string::npos, haveAnimation()) << run.out;
}

// "-" is standard input, which may be a pipe or a file, read whole.
TEST(Conicview, ReadsStandardInputForADash)
{
    struct Case {
        std::string input;
        int status;
        std::string err;
    };
    for (const Case& c :
         {Case{tablesFile(), 0, ""},
          Case{tablesFile().substr(0, 1000), 1, "conicview: standard input: file is 1000 bytes, needs 128000\n"}}) {
        ScratchDir dir;
        writeFile(dir.path / "stdin", c.input);
        RunOptions options = conicview({"--scale", "1", "-o", "out", "-"});
        options.stdinFile = dir.path / "stdin";
        fs::create_directory(dir.path / "out");
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_EQ(run.err, c.err);
        if (c.status == 0) {
            EXPECT_EQ(wholePicturesIn(dir.path / "out"), stillPictures);
            expectNear(decodePng(dir.path / "out/conic-angle.png").at(160, 199), {255, 0, 0});
        }
    }
}

// Each picture gets the mode of any new file: 0666 less the umask.
TEST(Conicview, GivesEachPictureTheModeOfANewFile)
{
    for (const int mask : {0, 027}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        RunOptions options = conicview({"--scale", "1"});
        if (haveAnimation())
            options.args.push_back("--animate");
        options.umask = mask;
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, 0);
        for (const auto& entry : fs::directory_iterator(dir.path)) {
            if (entry.path().filename() != "conicarr.arr") {
                EXPECT_EQ(static_cast<unsigned>(entry.status().permissions()), 0666u & ~static_cast<unsigned>(mask))
                    << entry.path().filename();
            }
        }
    }
}

TEST(Conicview, RefusesUsageMistakes)
{
    const std::string framesRefused = "--frames takes 4, 8, 16, 32, 64, 128 or 256, not ";
    const std::string texturesRefused =
        "--texture takes sectors, checkerboard, bricks, rings, plasma, xor or a FILE.png, not ";
    const std::string repeatsRefused = "--repeats takes a whole number from 1 to 16, not ";
    const std::string twistRefused = "--twist takes a whole number from -255 to 255, not ";
    const std::string sizeRefused = "--size takes WxH, each a whole number from 1 to 4096, not ";
    const std::string noWholeFactors =
        "no frame of whole factors fits in it (320 x 200 at the least); --fit fit or stretch draws one";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    std::vector<Case> mistakes = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--scale", "0"}, "--scale takes a whole number from 1 to 8, not '0'"},
        {{"--scale", "9"}, "--scale takes a whole number from 1 to 8, not '9'"},
        {{"--scale", "x"}, "--scale takes a whole number from 1 to 8, not 'x'"},
        {{"--scale=2x"}, "--scale takes a whole number from 1 to 8, not '2x'"},
        {{"--scale"}, "option --scale needs a value"},
        {{"-o"}, "option -o needs a value"},
        {{"-o", ""}, "-o takes a directory, not ''"},
        {{"a.arr", "b.arr"}, "one FILE at most, not also 'b.arr'"},
        {{"--animate", "--frames", "15"}, framesRefused + "'15'"},
        {{"--animate", "--frames", "512"}, framesRefused + "'512'"},
        {{"--animate", "--frames=24"}, framesRefused + "'24'"},
        {{"--animate", "--frames=2"}, framesRefused + "'2'"},
        {{"--animate", "--frames=0"}, framesRefused + "'0'"},
        {{"--animate", "--frames", "1024"}, framesRefused + "'1024'"},
        {{"--animate=yes"}, "option '--animate' takes no value"},
        {{"--anim=yes"}, "option '--animate' takes no value"},
        {{"--help=x"}, "option '--help' takes no value"},
        {{"--version=2"}, "option '--version' takes no value"},
        {{"--frames", "16"}, "--frames goes with --animate"},
        {{"--texture", "marble"}, texturesRefused + "'marble'"},
        {{"--texture=Plasma"}, texturesRefused + "'Plasma'"},
        {{"--texture", "photo.jpg"}, texturesRefused + "'photo.jpg'"},
        {{"--texture", ".png"}, texturesRefused + "'.png'"},
        {{"--texture", ""}, texturesRefused + "''"},
        {{"--texture"}, "option --texture needs a value"},
        {{"--repeats", "0"}, repeatsRefused + "'0'"},
        {{"--repeats", "17"}, repeatsRefused + "'17'"},
        {{"--repeats=-1"}, repeatsRefused + "'-1'"},
        {{"--repeats", "2.5"}, repeatsRefused + "'2.5'"},
        {{"--twist", "256"}, twistRefused + "'256'"},
        {{"--twist=-256"}, twistRefused + "'-256'"},
        {{"--twist", "--3"}, twistRefused + "'--3'"},
        {{"--twist", "-"}, twistRefused + "'-'"},
        {{"--twist", "1e2"}, twistRefused + "'1e2'"},
        {{"--twist="}, twistRefused + "''"},
        {{"--fog", "yes"}, "--fog takes on or off, not 'yes'"},
        {{"--fog=ON"}, "--fog takes on or off, not 'ON'"},
        {{"--fog"}, "option --fog needs a value"},
        {{"--aspect", "wide"}, "--aspect takes square or crt, not 'wide'"},
        {{"--aspect=4:3"}, "--aspect takes square or crt, not '4:3'"},
        {{"--size", "320"}, sizeRefused + "'320'"},
        {{"--size", "0x200"}, sizeRefused + "'0x200'"},
        {{"--size=4097x100"}, sizeRefused + "'4097x100'"},
        {{"--size", "640X400"}, sizeRefused + "'640X400'"},
        {{"--size", "640x"}, sizeRefused + "'640x'"},
        {{"--size", "x400"}, sizeRefused + "'x400'"},
        {{"--size", "640x400x2"}, sizeRefused + "'640x400x2'"},
        {{"--size", " 640x400"}, sizeRefused + "' 640x400'"},
        {{"--fit", "fit"}, "--fit goes with --size"},
        {{"--turn", "256"}, "--turn takes a whole number from -255 to 255, not '256'"},
        {{"--turn", "x"}, "--turn takes a whole number from -255 to 255, not 'x'"},
        {{"--move=-256"}, "--move takes a whole number from -255 to 255, not '-256'"},
        {{"--move", "+"}, "--move takes a whole number from -255 to 255, not '+'"},
        {{"--rows-per-depth", "0"}, "--rows-per-depth takes a whole number from 1 to 64, not '0'"},
        {{"--rows-per-depth=65"}, "--rows-per-depth takes a whole number from 1 to 64, not '65'"},
        {{"--rows-per-depth"}, "option --rows-per-depth needs a value"},
        {{"--size", "640x400", "--fit", "fill"}, "--fit takes whole, fit or stretch, not 'fill'"},
        {{"--size", "319x4096"}, "--size 319x4096: " + noWholeFactors},
        {{"--size", "4096x199", "--aspect", "crt"}, "--size 4096x199: " + noWholeFactors},
    };
    if (!haveAnimation())
        mistakes.push_back({{"--animate"}, "--animate: this conicview was built without giflib (libgif-dev)"});
    for (const Case& c : mistakes) {
        SCOPED_TRACE(c.message);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        const RunResult run = runProgram(dir.path, conicview(c.args));
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("conicview: " + c.message + "\n" + usageLine, 0), 0u) << run.err;
        EXPECT_EQ(entriesOf(dir.path), std::set<std::string>{"conicarr.arr"});
    }
}

// The paths printed are information: with no one to read them, every
// picture is still written, and the status is 0.
TEST(Conicview, WritesEveryPictureWhenStandardOutputFails)
{
    for (const StdoutTarget target : {StdoutTarget::Closed, StdoutTarget::DevFull, StdoutTarget::BrokenPipe}) {
        SCOPED_TRACE(static_cast<int>(target));
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        fs::create_directory(dir.path / "out");
        RunOptions options = conicview({"-o", "out", "--scale", "1"});
        options.stdoutTarget = target;
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(wholePicturesIn(dir.path / "out"), stillPictures);
    }
}

// conicview with stop_while_writing preloaded, started in dir with its
// standard output on a pipe, and stopped while it writes picture; the
// signals in ignored are ignored in it, as nohup and trap "" leave them.
struct StoppedRun {
    pid_t pid = -1;
    int out = -1;  // the pipe's end to read, never blocking

    // What conicview has written to its standard output so far.
    std::string output() const
    {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
    // Sends sig, lets conicview go on, and waits for its end.
    int endWith(int sig) const
    {
        if (pid <= 0)
            return -1;
        kill(pid, sig);
        kill(pid, SIGCONT);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
};

StoppedRun startStopped(const fs::path& dir, const std::vector<std::string>& args, const std::string& picture,
                        std::initializer_list<int> ignored = {})
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    RunOptions options;
    options.program = CONICVIEW_BINARY;
    options.args = args;
    options.environment = {std::string("LD_PRELOAD=") + STOP_WHILE_WRITING, "CONICVIEW_STOP_IN=" + picture};
    options.ignoredSignals = ignored;
    const pid_t pid = startProgram(dir, fds[1], options);
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) {
        ADD_FAILURE() << "conicview did not stop in " << picture << " (status " << status << ")";
        return StoppedRun{-1, fds[0]};  // ended, and waited for
    }
    return StoppedRun{pid, fds[0]};
}

// The pictures in the order conicview writes them, and its arguments for
// that.
std::vector<std::string> allPictures()
{
    std::vector<std::string> pictures{"conic-angle.png", "conic-depth.png", "conic-tunnel.png"};
    if (haveAnimation())
        pictures.push_back("conic-tunnel.gif");
    return pictures;
}

std::vector<std::string> allPicturesInto(const std::string& dir)
{
    if (!haveAnimation())
        return {"-o", dir};
    return {"-o", dir, "--animate", "--frames", "4"};
}

// conicview run with its standard error on a pseudo-terminal, or on a file,
// and its standard output on a file; when heldIn names a picture, stopped
// while it writes that one and held for longer than a second before it goes
// on, so that the work lasts longer than a second on any machine.
struct WatchedRun {
    int status = -1;
    std::string out, err;
};

WatchedRun runWatched(const fs::path& dir, const std::vector<std::string>& args, bool terminal,
                      const std::string& heldIn = "")
{
    std::vector<std::string> argv{CONICVIEW_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const std::string outPath = dir / "stdout", errPath = dir / "stderr";
    const std::string preload = std::string("LD_PRELOAD=") + STOP_WHILE_WRITING, stopIn = "CONICVIEW_STOP_IN=" + heldIn;

    int master = -1;
    const pid_t pid = terminal ? forkpty(&master, nullptr, nullptr, nullptr) : fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return {};
    }
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || chdir(dir.c_str()) != 0)
            _exit(127);
        if (!terminal) {
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || dup2(err, STDERR_FILENO) < 0)
                _exit(127);
        }
        if (!heldIn.empty()) {
            putenv(const_cast<char*>(preload.c_str()));
            putenv(const_cast<char*>(stopIn.c_str()));
        }
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    WatchedRun run;
    int status = 0;
    if (!heldIn.empty()) {
        if (waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status))
            ADD_FAILURE() << "conicview did not stop in " << heldIn << " (status " << status << ")";
        usleep(1200 * 1000);
        kill(pid, SIGCONT);
    }
    if (terminal) {
        // Read while it runs; the end of the terminal's other side reads as EIO.
        char buffer[4096];
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
            if (n > 0)
                run.err.append(buffer, static_cast<std::size_t>(n));
        close(master);
    }
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(outPath);
    if (!terminal)
        run.err = readFile(errPath);
    return run;
}

// Work longer than a second shows how far it has got, on a terminal only:
// a line that each step rewrites in place, erased when the picture is in
// place. On a file, or for work shorter than a second, standard error gets
// nothing.
TEST(Conicview, ShowsProgressOnATerminalOnly)
{
    const std::string erase = "\r\033[K";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool terminal;
        const char* heldIn;  // "": not held
        std::string err;     // exactly, unless gifFrames
        bool gifFrames = false;
    };
    std::vector<Case> cases = {
        {"a terminal, the tunnel picture after a second",
         {},
         true,
         "conic-depth.png",
         erase + "conicview: conic-tunnel.png" + erase},
        {"a terminal, less than a second", {}, true, "", ""},
        {"a file, the tunnel picture after a second", {}, false, "conic-depth.png", ""},
    };
    if (haveAnimation()) {
        const std::vector<std::string> gif{"--texture", "plasma", "--animate", "--frames", "16"};
        cases.push_back({"a terminal, the GIF's frames after a second", gif, true, "conic-tunnel.gif", "", true});
        cases.push_back({"a terminal, the GIF in less than a second", gif, true, "", ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        std::vector<std::string> args{"--scale", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const WatchedRun run = runWatched(dir.path, args, c.terminal, c.heldIn);
        EXPECT_EQ(run.status, 0) << run.err;
        std::string out;
        for (const std::string& picture : allPictures())
            if (!picture.ends_with(".gif") || c.args.size() > 0)
                out += picture + "\n";
        EXPECT_EQ(run.out, out);
        if (!c.gifFrames) {
            EXPECT_EQ(run.err, c.err);
            continue;
        }
        // Each update rewrites the line; the last one erases it.
        const std::string update = erase + "conicview: conic-tunnel.gif: frame ";
        EXPECT_TRUE(run.err.starts_with(update)) << run.err;
        EXPECT_TRUE(run.err.ends_with(" of 16" + erase)) << run.err;
        EXPECT_EQ(run.err.find('\n'), std::string::npos) << run.err;
        std::size_t updates = 0;
        for (std::size_t at = 0; (at = run.err.find(update, at)) != std::string::npos; at += update.size())
            ++updates;
        EXPECT_GE(updates, 1u);
    }
}

// Interrupted while a picture is being written (its temporary file holding
// what is written so far) by any signal that ends a process, conicview
// removes that file and ends by the signal; exactly the pictures finished
// before it stay, whole.
TEST(Conicview, InterruptedLeavesOnlyWholePictures)
{
    struct Case {
        int sig;
        const char* writing;  // the picture being written when the signal comes
    };
    const Case cases[] = {
        {SIGINT, "conic-angle.png"},  {SIGTERM, "conic-tunnel.png"}, {SIGHUP, "conic-tunnel.gif"},
        {SIGQUIT, "conic-depth.png"}, {SIGALRM, "conic-tunnel.gif"}, {SIGUSR1, "conic-tunnel.png"},
        {SIGUSR2, "conic-angle.png"}, {SIGXCPU, "conic-depth.png"},  {SIGVTALRM, "conic-tunnel.gif"},
        {SIGPROF, "conic-depth.png"},
    };
    const std::vector<std::string> pictures = allPictures();
    for (const Case c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + " while writing " + c.writing);
        const auto writing = std::find(pictures.begin(), pictures.end(), c.writing);
        if (writing == pictures.end())
            continue;  // without the animation, there is no GIF
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        fs::create_directory(dir.path / "out");
        const StoppedRun run = startStopped(dir.path, allPicturesInto("out"), c.writing);
        const std::set<std::string> finished(pictures.begin(), writing);
        std::set<std::string> there = entriesOf(dir.path / "out");
        std::string prefix = ".";  // of the temporary file: ".conic-angle.png.XXXXXX"
        prefix += c.writing;
        prefix += '.';
        const auto temporary = std::find_if(there.begin(), there.end(),
                                            [&](const std::string& name) { return name.starts_with(prefix); });
        ASSERT_NE(temporary, there.end()) << "no temporary file for " << c.writing;
        EXPECT_GT(fs::file_size(dir.path / "out" / *temporary), 0u) << "nothing written yet";
        there.erase(temporary);
        EXPECT_EQ(there, finished);

        const int status = run.endWith(c.sig);
        close(run.out);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "status " << status;
        EXPECT_EQ(wholePicturesIn(dir.path / "out"), finished);
    }
}

// A signal its parent left ignored (nohup, trap "" INT) stays ignored: it
// arrives while a picture is being written and changes nothing.
TEST(Conicview, LeavesAnIgnoredSignalIgnored)
{
    for (const int sig : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        fs::create_directory(dir.path / "out");
        const StoppedRun run = startStopped(dir.path, allPicturesInto("out"), "conic-depth.png", {sig});
        const int status = run.endWith(sig);
        std::string out;
        for (const std::string& picture : allPictures())
            out += "out/" + picture + "\n";
        EXPECT_EQ(run.output(), out);
        close(run.out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const std::vector<std::string> pictures = allPictures();
        EXPECT_EQ(wholePicturesIn(dir.path / "out"), std::set<std::string>(pictures.begin(), pictures.end()));
    }
}

// Each picture's path is out on standard output as soon as the picture is
// in place: read while conicview writes the next one, and after a signal
// has ended it there, the paths are exactly the pictures left.
TEST(Conicview, PrintsEachPathOnceItsPictureIsInPlace)
{
    const std::vector<std::string> pictures = allPictures();
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        SCOPED_TRACE("stopped in " + pictures[k]);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        fs::create_directory(dir.path / "out");
        const StoppedRun run = startStopped(dir.path, allPicturesInto("out"), pictures[k]);
        std::string printed;
        for (std::size_t f = 0; f < k; ++f)
            printed += "out/" + pictures[f] + "\n";
        EXPECT_EQ(run.output(), printed);
        const int status = run.endWith(SIGINT);
        EXPECT_EQ(run.output(), "") << "printed after the signal";
        close(run.out);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
        EXPECT_EQ(wholePicturesIn(dir.path / "out"),
                  std::set<std::string>(pictures.begin(), pictures.begin() + static_cast<std::ptrdiff_t>(k)));
    }
}

// Each refusal is one line naming what was refused, status 1, and no
// picture, whole or partial, nor its temporary file left behind: not even
// where the picture was written whole and only the rename into place failed.
TEST(Conicview, RefusesBadInputAndLeavesNoPicture)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
        bool asNobody = false;
        rlim_t fileSizeLimit = RLIM_INFINITY;
    };
    const auto reason = [](const std::string& name, int error) {
        return "conicview: " + name + ": " + std::strerror(error) + "\n";
    };
    const Case cases[] = {
        {"missing file", {"missing.arr"}, reason("missing.arr", ENOENT)},
        {"missing conicarr.arr",
         {"adir/conicarr.arr"},
         "conicview: adir/conicarr.arr: " + std::string(std::strerror(ENOENT)) +
             " (conicarr makes it: run conicarr first)\n"},
        {"unreadable file", {"locked.arr"}, reason("locked.arr", EACCES), true},
        {"file is a directory", {"adir"}, reason("adir", EISDIR)},
        {"short file", {"short.arr"}, "conicview: short.arr: file is 1000 bytes, needs 128000\n"},
        {"empty file", {"empty.arr"}, "conicview: empty.arr: file is 0 bytes, needs 128000\n"},
        {"missing directory", {"-o", "nowhere"}, reason("nowhere", ENOENT)},
        {"directory not writable", {"-o", "sealed"}, reason("sealed", EACCES), true},
        {"picture cannot be written whole", {}, reason("conic-angle.png", EFBIG), false, 4096},
        // The picture is written whole, and the rename into place fails.
        {"a directory in a picture's place", {"-o", "blocked"}, reason("blocked/conic-angle.png", EISDIR)},
        {"missing texture", {"--texture", "missing.png"}, reason("missing.png", ENOENT)},
        {"unreadable texture", {"--texture", "locked.png"}, reason("locked.png", EACCES), true},
        {"texture is a directory", {"--texture", "adir.png"}, reason("adir.png", EISDIR)},
        {"texture is no PNG", {"--texture", "short.arr.png"}, "conicview: short.arr.png: not a PNG file\n"},
        {"texture is an empty file", {"--texture", "empty.png"}, "conicview: empty.png: not a PNG file\n"},
        {"texture is a PNG cut short", {"--texture", "cut.png"}, "conicview: cut.png: read beyond end of data\n"},
        {"texture too large",
         {"--texture", "huge.png"},
         "conicview: huge.png: picture is 16385 x 1025 pixels, more than 16777216\n"},
    };
    // A PNG of more pixels than conicview takes (16385 x 1025 is 16384 more
    // than 4096 x 4096), and one whose data stops halfway.
    std::string huge, noise;
    {
        ScratchDir made;
        writePng(made.path / "huge.png", 16385, 1025, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(16385 * 1025));
        std::vector<std::uint8_t> grey(64 * 64);
        for (std::size_t i = 0; i < grey.size(); ++i)
            grey[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
        writePng(made.path / "noise.png", 64, 64, PNG_FORMAT_GRAY, grey);
        huge = readFile(made.path / "huge.png");
        noise = readFile(made.path / "noise.png");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        writeFile(dir.path / "locked.arr", tablesFile());
        fs::permissions(dir.path / "locked.arr", fs::perms::none);
        writeFile(dir.path / "short.arr", std::string(1000, 'x'));
        writeFile(dir.path / "empty.arr", "");
        fs::create_directory(dir.path / "adir");
        fs::create_directory(dir.path / "adir.png");
        writeFile(dir.path / "short.arr.png", std::string(1000, 'x'));
        writeFile(dir.path / "empty.png", "");
        writePng(dir.path / "locked.png", 1, 1, PNG_FORMAT_GRAY, {128});
        fs::permissions(dir.path / "locked.png", fs::perms::none);
        writeFile(dir.path / "huge.png", huge);
        writeFile(dir.path / "cut.png", noise.substr(0, noise.size() / 2));
        fs::create_directories(dir.path / "blocked" / "conic-angle.png");
        fs::create_directory(dir.path / "sealed");
        fs::permissions(dir.path / "sealed", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
        // The picture directory is the scratch directory, unless -o names another.
        fs::permissions(dir.path, fs::perms::all);
        const std::set<std::string> before = entriesOf(dir.path);

        RunOptions options = conicview(c.args);
        options.unprivileged = c.asNobody;
        options.fileSizeLimit = c.fileSizeLimit;
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(entriesOf(dir.path), before);
        EXPECT_TRUE(fs::is_empty(dir.path / "sealed"));
        EXPECT_EQ(entriesOf(dir.path / "blocked"), std::set<std::string>{"conic-angle.png"});
    }
}

// A picture whose close fails after every byte is written (a network file
// system may report a lost write only then) is no picture: status 1, the
// reason, and only the pictures before it, whole, with no temporary file.
TEST(Conicview, FailsAPictureWhoseCloseFails)
{
    const std::vector<std::string> pictures = allPictures();
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        SCOPED_TRACE(pictures[k]);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        fs::create_directory(dir.path / "out");
        RunOptions options = conicview(allPicturesInto("out"));
        options.environment = {std::string("LD_PRELOAD=") + PICTURE_CLOSE_FAILS,
                               "CONICVIEW_CLOSE_FAILS_IN=" + pictures[k]};
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, 1);
        std::string printed;
        for (std::size_t f = 0; f < k; ++f)
            printed += "out/" + pictures[f] + "\n";
        EXPECT_EQ(run.out, printed);
        EXPECT_EQ(run.err, "conicview: out/" + pictures[k] + ": " + std::strerror(EIO) + "\n");
        EXPECT_EQ(wholePicturesIn(dir.path / "out"),
                  std::set<std::string>(pictures.begin(), pictures.begin() + static_cast<std::ptrdiff_t>(k)));
    }
}

}  // namespace
