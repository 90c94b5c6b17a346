// The real conictunnel, run in a fresh directory under SDL's dummy video
// driver, which saves each presented frame as a BMP: every frame of a
// scripted flight is compared pixel for pixel with the library's own
// drawTunnel frame for the view, shape and texture the flight should be at.
// One pass runs it in a real X server, Xvfb, and presses keys in it.

#include <gtest/gtest.h>

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>
#include <conicarr/tunnel_renderer.h>
#include <conicarr/tunnel_textures.h>
#include "companion_checks.h"
#include "program_runner.h"

namespace fs = std::filesystem;

using namespace conicarr;

namespace {

// Builds the tables on the first call and hands later callers the same object, so the model's
// frames and the table files the tests write come from the same data.
const ConicTables& builtTables()
{
    // The object is never deleted. The static pointer keeps it reachable, so a leak checker does
    // not count it, and no destructor runs at exit.
    static const auto* tables = [] {
        auto* made = new ConicTables;
        buildConicTables(*made);
        return made;
    }();
    return *tables;
}

// The pixels run row by row from the top without padding, so there are width times height of them.
// The readers below bring BMP and PNG files to this one layout, which is what lets them be
// compared with a drawn frame directly.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAABBGGRR, alpha 255
    // The size takes part in the comparison too: 2 x 3 and 3 x 2 images with the same six pixels
    // are different.
    bool operator==(const Image&) const = default;
};

// The first pixel where two images differ, for a failure's message.
std::string firstDifference(const Image& got, const Image& want)
{
    // The sizes have to be settled first, because the loop below uses got's index on want's
    // pixels.
    if (got.width != want.width || got.height != want.height)
        return std::to_string(got.width) + " x " + std::to_string(got.height) + ", not " + std::to_string(want.width) +
               " x " + std::to_string(want.height);
    for (std::size_t i = 0; i < got.pixels.size(); ++i)
        if (got.pixels[i] != want.pixels[i]) {
            char text[96];
            // The index is turned back into column and row by got's width: in an image 640 wide,
            // index 1285 is reported as pixel (5, 2).
            std::snprintf(text, sizeof text, "pixel (%zu, %zu) is %08X, not %08X",
                          i % static_cast<std::size_t>(got.width), i / static_cast<std::size_t>(got.width),
                          got.pixels[i], want.pixels[i]);
            return text;
        }
    return "none";
}

// Loads a frame and converts it to one 32-bit format, whatever depth the file has. A file that
// cannot be loaded is a test failure and gives a 0 x 0 image, so the caller goes on to its
// comparison.
Image readBmp(const fs::path& path)
{
    Image image;
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (loaded == nullptr) {
        // ADD_FAILURE and a return, since the ASSERT macros can only be used in a function
        // returning void.
        ADD_FAILURE() << path << ": " << SDL_GetError();
        return image;
    }
    // ABGR8888 names the order inside the 32-bit number, alpha on top and red lowest, so reading
    // whole numbers gives Image's layout on either byte order. The conversion makes a second
    // surface, and each of the two is freed on its own.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    image.width = surface->w;
    image.height = surface->h;
    for (int y = 0; y < surface->h; ++y) {
        // Rows lie pitch bytes apart, which can be more than four times the width, so the row's
        // address is counted in bytes and just the w pixels of it are copied.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                 y * surface->pitch);
        image.pixels.insert(image.pixels.end(), row, row + surface->w);
    }
    SDL_FreeSurface(surface);
    // Alpha is set to 255 whatever the surface holds, so that a comparison with a drawn frame
    // turns on the colours.
    for (std::uint32_t& p : image.pixels)
        p |= 0xFF000000u;
    return image;
}

// Reads in libpng's two stages: the first fills in the size from the header, the second decodes
// into a buffer of that size. A failure in either is reported and gives an empty image.
Image readPng(const fs::path& path)
{
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        ADD_FAILURE() << path << ": " << png.message;
        return image;
    }
    // This has to stand between the two stages: the first sets the format to the file's own, and
    // both PNG_IMAGE_SIZE and the second stage go by what is set here. With four bytes a pixel,
    // 320 x 200 needs 256000 bytes.
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(png));
    // The row stride of 0 means rows without gaps, which the loop below counts on. No background
    // is needed because the alpha channel is kept, and no colour map because the format has none.
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << png.message;
        return image;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // Red goes to the lowest byte: the bytes 10 20 30 in hexadecimal become 0xFF302010. The file's
    // alpha byte is skipped and 255 put in its place, so these comparisons say nothing about the
    // alpha saved.
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        image.pixels.push_back(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | 0xFF000000u);
    return image;
}

// Writes rows of four bytes a pixel, without gaps between rows, alpha included. A failed ASSERT
// here ends this function alone; the test that called it runs on.
void writePng(const fs::path& path, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr)) << png.message;
}

// The flight as the test expects it, kept apart from the program's own code:
// the page's motion model at a fixed rate, one step a frame while moving,
// and what each key does.
struct Flight {
    // Frames a second, and also how finely positions are counted: turn and move are in 1/rate of a
    // texel, so a speed per second can be added whole at each frame without rounding.
    int rate = 60;
    // These start values have to equal the program's own, since several tests give no option for
    // them and compare from the first frame.
    int forward = 48;
    int turning = 16;
    int rowsPerDepth = 2;
    bool fog = true;
    bool paused = false;
    int repeats = 1;
    int twist = 0;
    int texture = 0;
    int aspect = 0;  // square, crt, stretch
    // Both positions stay from 0 up to, but not including, 256 * rate, which is once round the
    // texture; step keeps them there.
    std::int64_t turn = 0;
    std::int64_t move = 0;
    // Must be filled before the flight is used: the key T divides by its size and frame indexes
    // it. Each entry is a texture of 65536 texels, and their order is the order T goes through.
    std::vector<std::vector<std::uint32_t>> textures;

    // Applies one key of the script, to be called before the frame it names is drawn. A key the
    // model does not know is a test failure, so a script cannot pass by having its key ignored.
    void press(const std::string& key)
    {
        // Both speeds stop at 80 either way: from 48, eight presses of Up reach 80 and a ninth
        // changes nothing.
        const auto nudge = [](int& speed, int by) { speed = std::clamp(speed + by, -80, 80); };
        // D moves to the next entry and wraps: 2 is at index 1, so 4 follows, and after 8 at index
        // 3 comes (3 + 1) % 4, which is 1 again.
        static const int choices[] = {1, 2, 4, 8};
        if (key == "Space")
            paused = !paused;
        else if (key == "Up")
            nudge(forward, 4);
        else if (key == "Down")
            nudge(forward, -4);
        else if (key == "Right")
            nudge(turning, 4);
        else if (key == "Left")
            nudge(turning, -4);
        else if (key == "R")
            turn = move = 0;
        else if (key == "G")
            fog = !fog;
        else if (key == "D")
            rowsPerDepth = choices[(std::find(choices, choices + 4, rowsPerDepth) - choices + 1) % 4];
        else if (key == "]")
            repeats = std::min(repeats + 1, 16);
        else if (key == "[")
            repeats = std::max(repeats - 1, 1);
        else if (key == "=")
            ++twist;
        else if (key == "-")
            --twist;
        else if (key == "T")
            texture = (texture + 1) % static_cast<int>(textures.size());
        else if (key == "A")
            aspect = (aspect + 1) % 3;
        else if (key == "H")
            return;  // the keys shown again: the tunnel's frame is the same
        else
            ADD_FAILURE() << "the test's flight has no key " << key;
    }
    // Moves on by one frame. It is called after a frame's picture is taken, so frame 0 shows the
    // start and frame n shows n steps.
    void step()
    {
        // The pause is what matters here; with both speeds at zero the sums below would leave the
        // positions as they are.
        if (paused || (forward == 0 && turning == 0))
            return;
        // Once round in the fine units: 15360 at 60 frames a second.
        const std::int64_t period = 256 * static_cast<std::int64_t>(rate);
        // A remainder in C++ takes the dividend's sign, so the period is added and the remainder
        // taken again. From move 0 at speed 48 the first remainder is -48 and the result 15312, so
        // flying forward counts move down through 255, 254 and on.
        move = ((move - forward) % period + period) % period;
        turn = ((turn + turning) % period + period) % period;
    }
    TunnelView view() const
    {
        // The division drops the fraction, and that is the floor only because step keeps both
        // positions from going negative. At turning 16 and rate 60, turn first shows 1 after four
        // steps, 64 / 60.
        return TunnelView{static_cast<int>(turn / rate) & 255, static_cast<int>(move / rate) & 255, rowsPerDepth};
    }

    // The frame drawTunnel makes of this view at this size, alone.
    Image frame(FrameSize size) const
    {
        Image image{size.width, size.height,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(size.width) * size.height)};
        std::uint8_t shades[256];
        makeFogShades(shades);
        const TunnelShape shape{repeats, twist};
        // The pitch is in bytes, not pixels: 1280 for a frame 320 wide.
        const RowPitch pitch(static_cast<std::ptrdiff_t>(size.width) * 4);
        const std::uint32_t* texels = textures[static_cast<std::size_t>(texture)].data();
        // With fog the call takes the shade table; without it the overload lacking that argument
        // is used, rather than a table that changes nothing.
        const bool drawn = fog ? drawTunnel(builtTables(), texels, shades, view(), shape, size, image.pixels.data(),
                                            pitch)
                               : drawTunnel(builtTables(), texels, view(), shape, size, image.pixels.data(), pitch);
        // If the library refuses, the test fails here, and the image goes back with its pixels
        // still 0. Their alpha of 0 cannot match a frame read from a file, where alpha is 255.
        EXPECT_TRUE(drawn);
        return image;
    }

    // The whole window: black, with the frame where the aspect puts it.
    Image window(int width, int height) const
    {
        // Stretch, aspect 2, is passed as square pixels with its own fit, so the pixel shape
        // differs for crt alone.
        const PixelShape shape = aspect == 1 ? PixelShape::crt : PixelShape::square;
        FramePlacement place = placeFrame(width, height, shape,
                                          aspect == 2 ? FrameFit::stretch : FrameFit::wholeFactors);
        // A width below 1 is taken to mean that no whole factor fits, as in the 200 x 150 window,
        // and the frame is then placed by the plain fit instead.
        if (place.size.width < 1)
            place = placeFrame(width, height, shape, FrameFit::fit);
        // Opaque black first, so whatever the frame leaves uncovered is already right: in a 700 x
        // 450 window a 640 x 400 frame leaves 60 columns and 50 rows.
        Image image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0xFF000000u)};
        const Image drawn = frame(place.size);
        // Copied row by row because the window's rows can be longer than the frame's. Placed at
        // (30, 25) in a window 700 wide, the frame's first row starts at index 25 * 700 + 30 =
        // 17530. The placement has to lie inside the window, or the copy would run past the image.
        for (int y = 0; y < drawn.height; ++y)
            std::copy_n(drawn.pixels.begin() + static_cast<std::ptrdiff_t>(y) * drawn.width, drawn.width,
                        image.pixels.begin() + static_cast<std::ptrdiff_t>(y + place.y) * width + place.x);
        return image;
    }
};

// The textures stand in the order of TextureKind, which has to be the program's order too: the
// tests pick plasma by its index, 3, and T steps through the list.
std::vector<std::vector<std::uint32_t>> builtInTextures()
{
    std::vector<std::vector<std::uint32_t>> textures;
    for (int kind = 0; kind < textureKindCount; ++kind) {
        // The vector is made with 65536 texels, 256 x 256, before makeTexture is given its memory
        // to write into.
        textures.emplace_back(65536);
        makeTexture(static_cast<TextureKind>(kind), textures.back().data());
    }
    return textures;
}

// For a sanitized build: libdbus's own leak is not conictunnel's.
std::string leakSuppressions()
{
    // print_suppressions=0 keeps the leak checker's list of matched suppressions off standard
    // error, which the tests expect to be empty.
    return std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + LEAK_SUPPRESSIONS;
}

// The options for a run without a screen or sound. The dummy driver saves its frames in the
// directory the program runs in, which is why each run gets a fresh one.
RunOptions conictunnel(std::vector<std::string> args, std::vector<std::string> environment = {})
{
    RunOptions options;
    options.program = CONICTUNNEL_BINARY;
    options.args = std::move(args);
    options.environment = {"SDL_VIDEODRIVER=dummy", "SDL_VIDEO_DUMMY_SAVE_FRAMES=1", "SDL_AUDIODRIVER=dummy",
                           leakSuppressions()};
    // The caller's variables come after the defaults, so a test that names SDL_VIDEODRIVER again
    // counts on the later entry taking effect.
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    return options;
}

// The frames the dummy driver saved, in order.
std::vector<Image> savedFrames(const fs::path& dir)
{
    std::vector<Image> frames;
    // The driver's numbers start at 1, so frame 0 of a flight is file 00000001. Reading stops at
    // the first number not there; a run that showed nothing gives an empty list.
    for (int n = 1;; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "SDL_window1-%08d.bmp", n);
        if (!fs::exists(dir / name))
            return frames;
        frames.push_back(readBmp(dir / name));
    }
}

// The script's keys by frame: "3:Up 5:Space" gives {3: [Up], 5: [Space]}.
std::map<int, std::vector<std::string>> keysByFrame(const std::string& script)
{
    std::map<int, std::vector<std::string>> keys;
    std::size_t at = 0;
    while (at < script.size()) {
        // After the last entry find returns npos, which min cuts to the script's length. In "3:Up
        // 5:Space" the entries end at 4 and 12, and the next start, 13, ends the loop.
        const std::size_t end = std::min(script.find(' ', at), script.size());
        const std::string entry = script.substr(at, end - at);
        const std::size_t colon = entry.find(':');
        // Keys of the same frame keep the script's order, and a repeated one counts twice: "9:Left
        // 9:Left" turns the speed down by 8. Splitting at the first colon leaves any later colon
        // in the key.
        keys[std::stoi(entry.substr(0, colon))].push_back(entry.substr(colon + 1));
        at = end + 1;
    }
    return keys;
}

// The three lists go by the same frame number. want and views are as long as each other and never
// longer than got, so an index into want is good for got.
struct Flown {
    std::vector<Image> got;
    std::vector<Image> want;
    std::vector<TunnelView> views;
};

// Runs the script, quitting at frame frames, and the test's flight beside it.
Flown fly(const fs::path& dir, Flight flight, std::vector<std::string> args, const std::string& script, int frames)
{
    // The quit entry goes last, since the program refuses a script whose frames go backwards. An
    // empty script gets no space before it: "4:quit".
    args.insert(args.end(), {"--step-rate", std::to_string(flight.rate), "--script",
                             script + (script.empty() ? "" : " ") + std::to_string(frames) + ":quit"});
    // The program runs to its end first, and its saved frames are then gone through beside the
    // model. The flight came by value, so the caller's copy stays at its start and can be used for
    // another run.
    const RunResult run = runProgram(dir, conictunnel(args));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Flown flown;
    flown.got = savedFrames(dir);
    const auto keys = keysByFrame(script);
    // Bounded by the frames that were saved as well, so a run that ended early is compared as far
    // as it went; the count is checked after the loop.
    for (int frame = 0; frame < frames && frame < static_cast<int>(flown.got.size()); ++frame) {
        // The order in this loop is the rule of the script: a frame's keys first, then its
        // picture, then the step. A step before the picture would put the model one frame ahead of
        // the program.
        if (const auto pressed = keys.find(frame); pressed != keys.end())
            for (const std::string& key : pressed->second)
                flight.press(key);
        flown.views.push_back(flight.view());
        // The model's window takes the size of the saved frame, so the flight needs no size of its
        // own.
        flown.want.push_back(flight.window(flown.got[static_cast<std::size_t>(frame)].width,
                                           flown.got[static_cast<std::size_t>(frame)].height));
        flight.step();
    }
    // Quitting at frame n comes before that frame is shown, so frames 0 to n - 1 are saved, n in
    // all.
    EXPECT_EQ(flown.got.size(), static_cast<std::size_t>(frames));
    return flown;
}

void expectSameFrames(const Flown& flown)
{
    for (std::size_t frame = 0; frame < flown.want.size(); ++frame)
        EXPECT_TRUE(flown.got[frame] == flown.want[frame])
            << "frame " << frame << " (turn " << flown.views[frame].turn << ", move " << flown.views[frame].move
            << "): " << firstDifference(flown.got[frame], flown.want[frame]);
}

// The contents of a table file: the angle table's bytes, then the depth table's, 64000 each and
// 128000 together.
std::string tablesFile()
{
    const ConicTables& tables = builtTables();
    return std::string(reinterpret_cast<const char*>(tables.angle), tableCells) +
           std::string(reinterpret_cast<const char*>(tables.depth), tableCells);
}

}  // namespace

// Every frame of each scripted flight is the library's frame for the view
// the page's motion model gives, one even step a frame: each key changes
// what it names, from the frame it comes before.
TEST(Conictunnel, EachFrameIsTheLibrarysFrameOfTheFlight)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string script;
        int frames;
    };
    const Case cases[] = {
        {"the speeds and their keys", {"--size", "640x400"}, "0:Up 4:Up 6:Right 9:Left 9:Left 11:Down 14:R", 18},
        {"fog, rows per depth, repeats, twist, texture",
         {"--size", "320x200"},
         "1:G 3:D 5:D 7:] 8:] 10:= 11:= 12:= 13:- 15:T 17:T 18:G",
         21},
        {"start values from the options, a file of tables",
         {"--size", "400x300", "--forward", "-33", "--turning", "7", "--fog", "off", "--rows-per-depth", "8",
          "--repeats", "3", "--twist", "-5", "--texture", "plasma", "conicarr.arr"},
         "2:[",
         6},
        {"the aspects, centred in a wider window", {"--size", "700x450"}, "2:A 4:A 6:A", 8},
        // 4 rows to 3 columns here: 960 x 800, where square pixels give 960 x 600.
        {"four-by-three pixels and stretched from the start", {"--size", "1000x820", "--aspect", "crt"}, "2:A", 4},
        {"a window too small for 320 x 200", {"--size", "200x150"}, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        Flight flight;
        flight.textures = builtInTextures();
        // Looks at each neighbouring pair, so values also come up as options; they match no name
        // and fall through. Options not named here, such as --size, need no place in the model.
        for (std::size_t i = 0; i + 1 < c.args.size(); ++i) {
            const std::string& option = c.args[i];
            const std::string& value = c.args[i + 1];
            if (option == "--forward")
                flight.forward = std::stoi(value);
            else if (option == "--turning")
                flight.turning = std::stoi(value);
            else if (option == "--fog")
                flight.fog = value == "on";
            else if (option == "--rows-per-depth")
                flight.rowsPerDepth = std::stoi(value);
            else if (option == "--repeats")
                flight.repeats = std::stoi(value);
            else if (option == "--twist")
                flight.twist = std::stoi(value);
            else if (option == "--texture")
                flight.texture = 3;  // plasma, the fourth built-in
            else if (option == "--aspect")
                flight.aspect = value == "crt" ? 1 : 2;
        }
        expectSameFrames(fly(dir.path, flight, c.args, c.script, c.frames));
    }
}

// At 60 frames a second, 48 rows a second is 0.8 of a row a frame: the rows
// stepped are 0 or 1, four frames in five, 48 in a second; at 30 frames a
// second 60 rows a second is 2 each frame.
TEST(Conictunnel, StepsAreEven)
{
    struct Case {
        int rate;
        int forward;
    };
    for (const Case c : {Case{60, 48}, Case{30, 60}, Case{60, -80}, Case{50, 7}}) {
        SCOPED_TRACE(std::to_string(c.forward) + " rows a second at " + std::to_string(c.rate) + " frames a second");
        ScratchDir dir;
        Flight flight;
        flight.textures = builtInTextures();
        flight.rate = c.rate;
        flight.forward = c.forward;
        flight.turning = 0;
        // One frame more than the rate, so that the frames have exactly one second of steps
        // between them.
        const Flown flown = fly(dir.path, flight,
                                {"--size", "320x200", "--forward", std::to_string(c.forward), "--turning", "0"}, "",
                                c.rate + 1);
        expectSameFrames(flown);
        ASSERT_EQ(flown.views.size(), static_cast<std::size_t>(c.rate + 1));
        // Whole rows a frame, the floor or the ceiling of the speed's share;
        // a second's worth in a second.
        const int low = static_cast<int>(std::floor(c.forward / static_cast<double>(c.rate)));
        int total = 0;
        for (std::size_t frame = 1; frame < flown.views.size(); ++frame) {
            // Forward lowers move, so the earlier view comes first. Adding 384 and taking 128 off
            // after the remainder brings the difference into -128 to 127, across the wrap too:
            // from 0 to 255 is (0 - 255 + 384) % 256 - 128 = 1 row.
            const int stepped = (flown.views[frame - 1].move - flown.views[frame].move + 384) % 256 - 128;
            EXPECT_TRUE(stepped == low || stepped == low + 1) << "frame " << frame << ": " << stepped;
            total += stepped;
        }
        // After a second the fine position has moved by rate * forward units, which is forward
        // whole rows, so the fractions dropped on the way leave nothing over.
        EXPECT_EQ(total, c.forward);
    }
}

// Paused, the frames stay the same, and the flight goes on from there.
TEST(Conictunnel, PauseStopsTheFrames)
{
    ScratchDir dir;
    Flight flight;
    flight.textures = builtInTextures();
    const Flown flown = fly(dir.path, flight, {"--size", "320x200"}, "3:Space 9:Space", 12);
    expectSameFrames(flown);
    ASSERT_EQ(flown.got.size(), 12u);
    // Space at frame 3 comes after the step from frame 2, so frame 3 is a new picture and the
    // first to stay. Space at frame 9 only lets the step after that frame happen, so 9 still
    // equals 3 and 10 is the first to differ.
    for (std::size_t frame = 4; frame <= 9; ++frame)
        EXPECT_TRUE(flown.got[frame] == flown.got[3]) << "frame " << frame << " moved while paused";
    EXPECT_FALSE(flown.got[10] == flown.got[9]) << "the flight did not go on";
    EXPECT_FALSE(flown.got[2] == flown.got[3]);

    // Started paused, the first frame is the start, and stays.
    ScratchDir still;
    // flight still stands at its start here, because fly worked on a copy. The pause has to be set
    // in the model as well as by the option.
    Flight paused = flight;
    paused.paused = true;
    const Flown start = fly(still.path, paused, {"--size", "320x200", "--paused"}, "", 4);
    expectSameFrames(start);
    for (const Image& frame : start.got)
        EXPECT_TRUE(frame == start.got[0]);
}

// The mouse dragged over the window sets the speeds (the window's height is
// the forward speed's whole range, up faster); a double-click is fullscreen,
// and F or Escape leaves it, the frame placed anew each time.
TEST(Conictunnel, DragAndDoubleClick)
{
    ScratchDir dir;
    Flight flight;
    flight.textures = builtInTextures();
    const std::string script = "1:drag:100:-50 3:double-click 5:F 7:double-click 9:Escape";
    // Run directly and not through fly, since the model has no keys for the mouse or for
    // fullscreen; the loop below puts their effects in by hand.
    RunOptions options = conictunnel({"--size", "640x400", "--step-rate", "60", "--script", script + " 11:quit"});
    const RunResult run = runProgram(dir.path, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<Image> got = savedFrames(dir.path);
    ASSERT_EQ(got.size(), 11u);
    for (int frame = 0; frame < 11; ++frame) {
        if (frame == 1) {
            // The 160 is the whole range from -80 to 80. Dragging 50 of 400 rows up adds 20 and
            // gives 68; dragging 100 of 640 columns right adds 25 and gives 41. Set at frame 1,
            // they show from frame 2 on, after the step.
            flight.forward = 48 + 160 * 50 / 400;
            flight.turning = 16 + 160 * 100 / 640;
        }
        const Image& g = got[static_cast<std::size_t>(frame)];
        const bool full = (frame >= 3 && frame < 5) || (frame >= 7 && frame < 9);
        // Fullscreen is recognised by a size other than 640 x 400, without fixing which. This
        // needs the dummy display itself to have another size.
        EXPECT_EQ(g.width != 640 || g.height != 400, full)
            << "frame " << frame << " is " << g.width << " x " << g.height;
        const Image want = flight.window(g.width, g.height);
        EXPECT_TRUE(g == want) << "frame " << frame << ": " << firstDifference(g, want);
        flight.step();
    }
}

// The keys show over the first frames for as long as asked, then go; H
// brings them back. Only the box in the top left corner changes.
TEST(Conictunnel, TheKeysShowOverTheFirstFramesAndGo)
{
    ScratchDir dir;
    Flight flight;
    flight.textures = builtInTextures();
    // At 10 frames a second, one second of keys is ten frames: 0 to 9 at the start, and 15 to 24
    // after H. The run of 28 goes far enough to see them leave again.
    flight.rate = 10;
    const Flown flown = fly(dir.path, flight, {"--size", "640x400", "--show-keys", "1"}, "15:H", 28);
    ASSERT_EQ(flown.got.size(), 28u);
    for (std::size_t frame = 0; frame < flown.got.size(); ++frame) {
        const bool shown = frame < 10 || (frame >= 15 && frame < 25);
        const Image& got = flown.got[frame];
        const Image& want = flown.want[frame];
        if (!shown) {
            EXPECT_TRUE(got == want) << "frame " << frame << " still shows something: " << firstDifference(got, want);
            continue;
        }
        // White letters on the darkened tunnel, in the top left corner only.
        int white = 0, darker = 0, elsewhere = 0;
        for (int y = 0; y < got.height; ++y)
            for (int x = 0; x < got.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * got.width + x;
                const bool inBox = x < got.width / 2 && y < got.height * 3 / 4;
                // Pixels the box leaves as they were are passed over, so black tunnel pixels,
                // still black when halved, are not counted as darkened. The counts below are
                // therefore lower bounds, not exact numbers.
                if (got.pixels[i] == want.pixels[i])
                    continue;
                // Darkened means each channel halved. The shift moves a channel's lowest bit into
                // its neighbour's top bit, and the mask clears it there: 0xFF804021 gives
                // 0xFF402010 once alpha is put back.
                if (!inBox)
                    ++elsewhere;
                else if (got.pixels[i] == 0xFFFFFFFFu)
                    ++white;
                else if (got.pixels[i] == (((want.pixels[i] >> 1) & 0x7F7F7F7Fu) | 0xFF000000u))
                    ++darker;
            }
        EXPECT_GT(white, 1000) << "frame " << frame;
        EXPECT_GT(darker, 20000) << "frame " << frame;
        EXPECT_EQ(elsewhere, 0) << "frame " << frame;
    }
}

// P saves the frame at 320 x 200, Shift+P as shown, under the next free
// name, into -o's directory; the paths go to standard output, and no
// temporary file stays.
TEST(Conictunnel, SavesTheFrameAsAPng)
{
    ScratchDir dir;
    fs::create_directory(dir.path / "out");
    // Takes the first number, so the first save has to go on to 0002.
    writeFile(dir.path / "out" / "conictunnel-0001.png", "taken");
    const RunResult run = runProgram(dir.path,
                                     conictunnel({"--size", "700x450", "--step-rate", "60", "--twist", "3", "-o", "out",
                                                  "--script", "0:P 4:Shift+P 5:A 5:A 6:Shift+P 7:quit"}));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "out/conictunnel-0002.png\nout/conictunnel-0003.png\nout/conictunnel-0004.png\n");
    // The exact set of names also shows that no temporary file is left.
    EXPECT_EQ(entriesOf(dir.path / "out"), (std::set<std::string>{"conictunnel-0001.png", "conictunnel-0002.png",
                                                                  "conictunnel-0003.png", "conictunnel-0004.png"}));
    Flight flight;
    flight.textures = builtInTextures();
    flight.twist = 3;
    const Image at320 = flight.frame(FrameSize{320, 200});
    EXPECT_TRUE(readPng(dir.path / "out" / "conictunnel-0002.png") == at320);
    for (int frame = 0; frame < 4; ++frame)
        flight.step();
    // Shift+P at frame 4 saves the tunnel's frame at its size in the window, 640 x 400, without
    // the black around it in 700 x 450.
    EXPECT_TRUE(readPng(dir.path / "out" / "conictunnel-0003.png") == flight.frame(FrameSize{640, 400}));
    // This step leads to frame 5, where A is pressed twice and the aspect goes from square through
    // crt to stretch. The next one leads to frame 6, where the frame fills the whole window.
    flight.step();
    flight.aspect = 2;
    flight.step();
    EXPECT_TRUE(readPng(dir.path / "out" / "conictunnel-0004.png") == flight.frame(FrameSize{700, 450}));

    // A directory it cannot write: said, the flight goes on, status 1.
    if (geteuid() == 0) {
        // This part runs only as root: it needs a directory owned by one user and the program run
        // without privileges, because root is not held back by permission bits.
        ScratchDir locked;
        // The program's own directory is open to everyone, so that the unprivileged run can still
        // save its BMP frames there and they can be counted.
        fs::permissions(locked.path, fs::perms::all);
        fs::create_directory(locked.path / "out");
        fs::permissions(locked.path / "out", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
        RunOptions options = conictunnel(
            {"--size", "320x200", "--step-rate", "60", "-o", "out", "--script", "0:P 3:quit"});
        options.unprivileged = true;
        const RunResult refused = runProgram(locked.path, options);
        EXPECT_EQ(refused.exitStatus, 1);
        EXPECT_EQ(refused.err, "conictunnel: out: Permission denied\n");
        EXPECT_TRUE(entriesOf(locked.path / "out").empty());
        EXPECT_EQ(savedFrames(locked.path).size(), 3u) << "the flight did not go on";
    }
}

// The user's PNG, any size, is the texture by the library's rule.
TEST(Conictunnel, TakesTheUsersPng)
{
    ScratchDir dir;
    // Neither square nor a power of two, so the library has to fit the picture to 256 x 256.
    const int width = 37, height = 23;
    std::vector<std::uint8_t> rgba;
    // Each channel gets its own pattern, so swapped channels or axes would show. The third wraps
    // at 256: x 36 and y 19 give 55 * 5 = 275, stored as 19. Alpha runs from 200 to 236, never
    // opaque.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                                     static_cast<std::uint8_t>((x ^ y) * 5), static_cast<std::uint8_t>(200 + x)});
    writePng(dir.path / "mine.png", width, height, rgba);
    Flight flight;
    flight.textures = builtInTextures();
    std::vector<std::uint32_t> own(65536);
    // An ASSERT, because after a refusal there would be no texture to compare with. The pitch is
    // in bytes, 148 here.
    ASSERT_TRUE(textureFromPixels(rgba.data(), width, height, width * 4, own.data()));
    // Put first, because the model starts at texture 0 and T must lead from the user's picture to
    // the first built-in.
    flight.textures.insert(flight.textures.begin(), own);
    // T goes on to the built-ins after it.
    expectSameFrames(fly(dir.path, flight, {"--size", "320x200", "--texture", "mine.png"}, "2:T", 4));
}

TEST(Conictunnel, RefusesUsageMistakes)
{
    struct Mistake {
        std::vector<std::string> args;
        std::string why;
    };
    const Mistake mistakes[] = {
        {{"--forward", "81"}, "--forward takes a whole number from -80 to 80, not '81'"},
        {{"--turning", "1.5"}, "--turning takes a whole number from -80 to 80, not '1.5'"},
        {{"--fog", "yes"}, "--fog takes on or off, not 'yes'"},
        {{"--rows-per-depth", "3"}, "--rows-per-depth takes 1, 2, 4 or 8, not '3'"},
        {{"--repeats", "0"}, "--repeats takes a whole number from 1 to 16, not '0'"},
        {{"--twist", "129"}, "--twist takes a whole number from -128 to 128, not '129'"},
        {{"--aspect", "wide"}, "--aspect takes square, crt or stretch, not 'wide'"},
        {{"--size", "640"}, "--size takes WIDTHxHEIGHT, each 1 to 16384, not '640'"},
        {{"--show-keys", "-1"}, "--show-keys takes seconds from 0 to 60, not '-1'"},
        {{"--step-rate", "0"}, "--step-rate takes frames a second from 1 to 1000, not '0'"},
        {{"--script", "1:Space"}, "--script goes with --step-rate"},
        {{"--step-rate", "60", "--script", "1:NoSuchKey"},
         "--script: '1:NoSuchKey' is not FRAME:KEY, FRAME:drag:DX:DY, FRAME:double-click or FRAME:quit"},
        {{"--step-rate", "60", "--script", "5:Up 2:Up"}, "--script: '2:Up' comes before a frame already passed"},
        {{"-o", ""}, "-o takes a directory, not ''"},
        {{"--paused=yes"}, "option '--paused' takes no value"},
        {{"--forward"}, "option --forward needs a value"},
        {{"--no-such"}, "unknown option '--no-such'"},
        {{"-x"}, "unknown option '-x'"},
        {{"a.arr", "b.arr"}, "one FILE at most, not also 'b.arr'"},
    };
    for (const Mistake& m : mistakes) {
        ScratchDir dir;
        const RunResult run = runProgram(dir.path, conictunnel(m.args));
        // Mistakes in the usage give status 2, apart from the 1 of failures at work.
        EXPECT_EQ(run.exitStatus, 2) << m.why;
        EXPECT_TRUE(run.err.starts_with("conictunnel: " + m.why + "\nusage: conictunnel")) << run.err;
        // An empty directory also shows that no frame was presented, as the dummy driver would
        // have saved it.
        EXPECT_TRUE(entriesOf(dir.path).empty()) << m.why;
    }
    ScratchDir dir;
    const RunResult help = runProgram(dir.path, conictunnel({"--help"}));
    EXPECT_EQ(help.exitStatus, 0);
    for (const char* word : {"Space", "pause", "F ", "fullscreen", "Escape", "Up, Down", "drag", "R ", "G ", "D ",
                             "[ ]", "- =", "T ", "A ", "P ", "Shift+P", "checkerboard, bricks, rings, plasma, xor"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

TEST(Conictunnel, HelpAndVersionGoToStandardOutput)
{
    expectHelpAndVersion(conictunnel({}), "conictunnel", "usage: conictunnel [OPTION]... [FILE]\n");
}

// A bad file, a texture that is not a PNG, no display, no renderer: one
// line on standard error, status 1, nothing left behind.
TEST(Conictunnel, FailuresSaidPlainly)
{
    const std::string noRenderer = NO_RENDERER;
    struct Failure {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::string err;
    };
    // The no display case needs display :79 to have no X server on this machine. The renderer's
    // message comes from the library preloaded in the last case.
    const Failure failures[] = {
        {"a short file", {"short.arr"}, {}, "conictunnel: short.arr: file is 1000 bytes, needs 128000\n"},
        {"no file", {"missing.arr"}, {}, "conictunnel: missing.arr: No such file or directory\n"},
        {"a texture that is not a PNG", {"--texture", "short.arr"}, {}, "conictunnel: short.arr: Not a PNG file\n"},
        {"a texture not there",
         {"--texture", "nothing.png"},
         {},
         "conictunnel: nothing.png: No such file or directory\n"},
        {"no directory for the frames", {"-o", "nowhere"}, {}, "conictunnel: nowhere: No such file or directory\n"},
        {"no display",
         {},
         {"SDL_VIDEODRIVER=x11", "DISPLAY=:79", "WAYLAND_DISPLAY="},
         "conictunnel: no display: x11 not available\n"},
        {"no renderer",
         {},
         {"LD_PRELOAD=" + noRenderer},
         "conictunnel: no usable renderer: the test's renderer refused\n"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        ScratchDir dir;
        // One file serves two cases: too short for the tables, and not a PNG.
        writeFile(dir.path / "short.arr", std::string(1000, 'x'));
        const RunResult run = runProgram(dir.path, conictunnel(f.args, f.environment));
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, f.err);
        EXPECT_EQ(entriesOf(dir.path), std::set<std::string>{"short.arr"});
    }
}

// Ctrl-C and SIGTERM end the flight as a quit does, status 0; one that
// comes while a frame is being saved lets the file be finished, whole.
TEST(Conictunnel, SignalsEndTheFlightAsAQuit)
{
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        ScratchDir dir;
        // The script has no quit, so the flight goes on until the signal ends it. The preloaded
        // library stops the process while the named file is being written, which fixes the moment
        // the signal arrives.
        RunOptions options = conictunnel({"--size", "320x200", "--step-rate", "60", "--script", "5:P"},
                                         {std::string("LD_PRELOAD=") + STOP_WHILE_WRITING,
                                          "CONICVIEW_STOP_IN=conictunnel-0001.png"});
        const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t pid = startProgram(dir.path, out, options);
        // The child has its own copy of the descriptor, so the parent's can go.
        close(out);
        int status = 0;
        // Without WUNTRACED this would wait for the program's end and not report the stop.
        ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << "it never stopped while saving";
        // The signal goes out before SIGCONT, while the process is stopped. It stays pending until
        // the process continues, and so arrives in the middle of the save.
        kill(pid, sig);
        kill(pid, SIGCONT);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // WIFEXITED tells a normal end from death by the signal, which has no exit status.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        std::set<std::string> pngs;
        // How many BMP frames there are depends on the timing, so they are left out. Any other
        // name, such as a temporary file's, would make the set differ.
        for (const std::string& name : entriesOf(dir.path))
            if (!name.ends_with(".bmp"))
                pngs.insert(name);
        EXPECT_EQ(pngs, std::set<std::string>{"conictunnel-0001.png"});
        Flight flight;
        flight.textures = builtInTextures();
        // P at frame 5 saves the picture after five steps.
        for (int frame = 0; frame < 5; ++frame)
            flight.step();
        EXPECT_TRUE(readPng(dir.path / "conictunnel-0001.png") == flight.frame(FrameSize{320, 200}));
    }
}

// In a real X server: the window opens and draws (its pixels read back by
// xwd, the start frame exactly), takes keys (P saves a frame, Space flies
// on, Q quits) and ends with status 0.
TEST(Conictunnel, FliesInAnXServer)
{
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool", "/usr/bin/xwd"})
        if (access(tool, X_OK) != 0)
            GTEST_SKIP() << "needs " << tool << " (Debian packages xvfb, xdotool, x11-apps)";
    ScratchDir dir;
    RunOptions options;
    options.program = "/usr/bin/xvfb-run";
    // xvfb-run's -a picks a free server number, so runs side by side do not collide. The screen is
    // larger than the 640 x 400 window, and its depth of 24 bits goes with the 32-bit pixels read
    // below.
    options.args = {"-a", "-s", "-screen 0 800x600x24", "sh", X11_PASS, CONICTUNNEL_BINARY};
    // A sanitized build checks no leaks here: SDL_Quit unloads the X and GL
    // libraries SDL opened, so what they leak cannot be told from ours.
    options.environment = {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
    const RunResult run = runProgram(dir.path, options);
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "conictunnel-0001.png\nconictunnel status 0\n");
    Flight flight;
    flight.textures = builtInTextures();
    // The model takes no step before either comparison: keys sent to a live window arrive at no
    // fixed frame, so only a flight standing at its start can be compared exactly.
    EXPECT_TRUE(readPng(dir.path / "conictunnel-0001.png") == flight.frame(FrameSize{320, 200}));
    // The window as the X server holds it: the start frame, paused.
    const std::string xwd = readFile(dir.path / "paused.xwd");
    // An xwd header has 25 numbers of four bytes, 100 bytes, so past this check the fields below
    // can be read.
    ASSERT_GT(xwd.size(), 100u);
    // Reads the header's nth 32-bit number, which xwd writes with the highest byte first whatever
    // order the pixels have.
    const auto field = [&](int n) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(xwd.data()) + 4 * n;
        return static_cast<std::uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    };
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                        bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    ASSERT_EQ(bitsPerPixel, 32u);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 400u);
    // The pixels follow the header, whose size includes the window's name, and a table of 12 bytes
    // for each colour.
    const std::size_t data = headerSize + 12 * static_cast<std::size_t>(colours);
    // Checked before the loop, which reads without looking at the length again.
    ASSERT_GE(xwd.size(), data + static_cast<std::size_t>(bytesPerLine) * height);
    Image shown{640, 400, {}};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(xwd.data()) + data + y * bytesPerLine + 4 * x;
            // Byte order 0 means the lowest byte first. Either way the result is one number, and
            // red and blue then change places for Image's layout: 0x00112233 becomes 0xFF332211.
            const std::uint32_t v = byteOrder == 0
                                        ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24)
                                        : (static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
            // 0x00RRGGBB, the usual TrueColor masks.
            shown.pixels.push_back(((v >> 16) & 255) | (v & 0xFF00) | ((v & 255) << 16) | 0xFF000000u);
        }
    const Image want = flight.window(640, 400);
    EXPECT_TRUE(shown == want) << firstDifference(shown, want);
}
