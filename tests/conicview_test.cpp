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
#if CONICVIEW_ANIMATION
#include <gif_lib.h>
#endif
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <conicarr/conic_tables.h>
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

const std::string usageLine = "usage: conicview [-o DIR] [--scale N] [--animate [--frames N]] [FILE]\n";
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
    struct Case {
        std::string option, out;
    };
    for (const Case& c : {Case{"--help", usageLine}, Case{"-h", usageLine},
                          Case{"--version", std::string("conicview ") + CONICARR_VERSION + "\n"}}) {
        for (const StdoutTarget target : {StdoutTarget::File, StdoutTarget::DevFull}) {
            const bool full = target == StdoutTarget::DevFull;
            SCOPED_TRACE(c.option + (full ? " > /dev/full" : ""));
            ScratchDir dir;
            RunOptions options = conicview({c.option});
            options.stdoutTarget = target;
            const RunResult run = runProgram(dir.path, options);
            EXPECT_EQ(run.exitStatus, full ? 1 : 0);
            EXPECT_EQ(run.out.substr(0, c.out.size()), full ? "" : c.out);
            EXPECT_EQ(run.err, full ? "conicview: standard output: " + std::string(std::strerror(ENOSPC)) + "\n" : "");
            EXPECT_TRUE(fs::is_empty(dir.path));
        }
    }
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        writeFile(dir.path / "locked.arr", tablesFile());
        fs::permissions(dir.path / "locked.arr", fs::perms::none);
        writeFile(dir.path / "short.arr", std::string(1000, 'x'));
        writeFile(dir.path / "empty.arr", "");
        fs::create_directory(dir.path / "adir");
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
