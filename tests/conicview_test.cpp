// The real conicview, run in a fresh directory on an array file made from
// the tables: the pictures it writes and the inputs it refuses.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#if CONICVIEW_ANIMATION
#include <gif_lib.h>
#endif
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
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

std::set<std::string> entriesOf(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

const std::string usageLine = "usage: conicview [-o DIR] [--scale N] [--animate [--frames N]] [FILE]\n";
const std::set<std::string> stillPictures{"conic-angle.png", "conic-depth.png", "conic-tunnel.png"};

bool haveAnimation() { return CONICVIEW_ANIMATION != 0; }

#if CONICVIEW_ANIMATION
// The animation's frames, each composed over the one before it as a viewer
// shows them, as RGB.
struct Animation {
    int width = 0;
    int height = 0;
    bool loopsForever = false;
    std::vector<int> delays;  // hundredths of a second
    std::vector<std::vector<std::uint8_t>> frames;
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
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight) * 3);
    for (int f = 0; f < gif->ImageCount; ++f) {
        const SavedImage& image = gif->SavedImages[f];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, f, &control);
        animation.delays.push_back(control.DelayTime);
        const ColorMapObject* colours = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                if (index == control.TransparentColor)
                    continue;
                const GifColorType c = colours->Colors[index];
                const std::size_t at = (static_cast<std::size_t>(d.Top + y) * static_cast<std::size_t>(gif->SWidth) +
                                        static_cast<std::size_t>(d.Left + x)) * 3;
                canvas[at] = c.Red;
                canvas[at + 1] = c.Green;
                canvas[at + 2] = c.Blue;
            }
        }
        animation.frames.push_back(canvas);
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
    EXPECT_GT(edge.r + edge.g + edge.b, 200);
    EXPECT_EQ(entriesOf(dir.path),
              (std::set<std::string>{"conicarr.arr", "conic-angle.png", "conic-depth.png", "conic-tunnel.png"}));
}

#if CONICVIEW_ANIMATION
// Which of the tunnel's two tiles each (angle, depth) shows in a frame: 1
// light (orange), 0 dark (blue), -1 where no cell has those values or the
// shade is black, at the far end.
using TileMap = std::vector<int>;
TileMap tilesOf(const std::vector<std::uint8_t>& rgb)
{
    const ConicTables& t = builtTables();
    TileMap tiles(256 * 256, -1);
    for (std::size_t i = 0; i < tableCells; ++i) {
        const int r = rgb[3 * i], b = rgb[3 * i + 2];
        if (r != b)
            tiles[static_cast<std::size_t>(t.angle[i]) * 256 + t.depth[i]] = r > b;
    }
    return tiles;
}

// Whether next is frame moved by turn units round and depthSteps along: the
// tile next shows at (a, d) is the one frame shows at (a + turn, d - steps).
bool movedBy(const TileMap& frame, const TileMap& next, int turn, int depthSteps)
{
    int compared = 0;
    for (int a = 0; a < 256; ++a) {
        for (int d = depthSteps; d < 256; ++d) {
            const int want = next[static_cast<std::size_t>(a) * 256 + d];
            const int had = frame[static_cast<std::size_t>((a + turn) & 255) * 256 + (d - depthSteps)];
            if (want < 0 || had < 0)
                continue;
            if (want != had)
                return false;
            ++compared;
        }
    }
    return compared > 10000;
}

// The tunnel in motion: a GIF that loops forever at the chosen scale and
// frame count, 4/100 s a frame, whose first frame is the still tunnel
// picture exactly (so its palette holds the tunnel's colours, undithered),
// whose frames all differ, and in which every step, the one from the last
// frame back to the first included, is the same motion.
TEST(Conicview, AnimatesTheTunnelInASeamlessLoopOfDistinctFrames)
{
    struct Case {
        std::vector<std::string> args;
        int frames;
    };
    const Case cases[] = {
        {{"--animate", "--scale", "1"}, 32},
        {{"--animate", "--scale", "1", "--frames", "16"}, 16},
        {{"--animate", "--scale", "1", "--frames", "8"}, 8},
        {{"--animate", "--scale", "1", "--frames=4"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        const RunResult run = runProgram(dir.path, conicview(c.args));
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, "conic-angle.png\nconic-depth.png\nconic-tunnel.png\nconic-tunnel.gif\n");

        const Animation animation = decodeGif(dir.path / "conic-tunnel.gif");
        EXPECT_EQ(animation.width, 320);
        EXPECT_EQ(animation.height, 200);
        EXPECT_TRUE(animation.loopsForever);
        ASSERT_EQ(animation.frames.size(), static_cast<std::size_t>(c.frames));
        EXPECT_EQ(animation.delays, std::vector<int>(animation.frames.size(), 4));
        EXPECT_EQ(animation.frames.front(), decodePng(dir.path / "conic-tunnel.png").rgb);
        for (std::size_t f = 0; f < animation.frames.size(); ++f)
            for (std::size_t g = f + 1; g < animation.frames.size(); ++g)
                EXPECT_NE(animation.frames[f], animation.frames[g]) << "frames " << f << " and " << g;

        std::vector<TileMap> tiles;
        for (const auto& frame : animation.frames)
            tiles.push_back(tilesOf(frame));
        int turn = -1, steps = -1;
        for (int t = 0; t < 32 && turn < 0; ++t)
            for (int d = 0; d < 8 && turn < 0; ++d)
                if ((t != 0 || d != 0) && movedBy(tiles[0], tiles[1], t, d))
                    turn = t, steps = d;
        ASSERT_GE(turn, 0) << "no motion takes frame 0 to frame 1";
        for (std::size_t f = 1; f < tiles.size(); ++f)
            EXPECT_TRUE(movedBy(tiles[f], tiles[(f + 1) % tiles.size()], turn, steps))
                << "the step from frame " << f << " is not the step from frame 0";
    }
}
#endif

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
         "out/conic-angle.png\nout/conic-depth.png\nout/conic-tunnel.png\n", 320},
        {{"-oout/", "--scale=1", "longer.arr"},
         "out/conic-angle.png\nout/conic-depth.png\nout/conic-tunnel.png\n", 320},
        {{"longer.arr", "-o", "out", "--scale=8"},
         "out/conic-angle.png\nout/conic-depth.png\nout/conic-tunnel.png\n", 2560},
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

TEST(Conicview, HelpAndVersionGoToStandardOutput)
{
    struct Case {
        std::string option, out;
    };
    for (const Case& c : {Case{"--help", usageLine}, Case{"-h", usageLine},
                          Case{"--version", std::string("conicview ") + CONICARR_VERSION + "\n"}}) {
        SCOPED_TRACE(c.option);
        ScratchDir dir;
        const RunResult run = runProgram(dir.path, conicview({c.option}));
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(fs::is_empty(dir.path));
    }
}

// "-" is standard input, which may be a pipe or a file, read whole.
TEST(Conicview, ReadsStandardInputForADash)
{
    struct Case {
        std::string input;
        int status;
        std::string err;
    };
    for (const Case& c : {Case{tablesFile(), 0, ""},
                          Case{tablesFile().substr(0, 1000), 1,
                               "conicview: standard input: file is 1000 bytes, needs 128000\n"}}) {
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
    const std::string framesRefused =
        "--frames takes 4, 8, 16 or 32, the counts whose frames all differ and move in equal steps, not ";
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
        {{"a.arr", "b.arr"}, "one FILE at most, not also 'b.arr'"},
        {{"--animate", "--frames", "15"}, framesRefused + "'15'"},
        {{"--animate", "--frames", "64"}, framesRefused + "'64'"},
        {{"--animate", "--frames=24"}, framesRefused + "'24'"},
        {{"--animate", "--frames=2"}, framesRefused + "'2'"},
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

// Interrupted while a picture is being written (its temporary file is in
// the directory) by any signal that ends a process, conicview removes that
// file and ends by the signal; the pictures finished before it stay, whole.
TEST(Conicview, InterruptedLeavesOnlyWholePictures)
{
    struct Case {
        int sig;
        const char* after;  // the picture that must exist before the signal, or ""
    };
    const Case cases[] = {
        {SIGINT, ""},  {SIGTERM, "conic-depth.png"}, {SIGHUP, "conic-tunnel.png"}, {SIGQUIT, "conic-angle.png"},
        {SIGALRM, ""}, {SIGUSR1, "conic-depth.png"}, {SIGUSR2, ""},                {SIGXCPU, ""},
        {SIGVTALRM, ""}, {SIGPROF, "conic-angle.png"},
    };
    for (const Case c : cases) {
        SCOPED_TRACE(strsignal(c.sig));
        if (!haveAnimation() && c.after == std::string("conic-tunnel.png"))
            continue;  // without the animation, nothing is written after it
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        fs::create_directory(dir.path / "out");
        RunOptions options = conicview({"-o", "out", "--scale", "8"});
        if (haveAnimation())
            options.args.push_back("--animate");
        const int nullFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t pid = startProgram(dir.path, nullFd, options);
        close(nullFd);
        ASSERT_GT(pid, 0);

        const auto writing = [&] {
            bool temporary = false;
            bool before = *c.after == '\0';
            for (const auto& entry : fs::directory_iterator(dir.path / "out")) {
                temporary |= entry.path().filename().string().starts_with(".");
                before |= entry.path().filename() == c.after;
            }
            return temporary && before;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool caught = false;
        while (!caught && std::chrono::steady_clock::now() < deadline) {
            caught = writing();
            if (!caught)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        kill(pid, c.sig);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(caught) << "never saw a picture being written";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "status " << status;
        const std::set<std::string> left = wholePicturesIn(dir.path / "out");
        EXPECT_EQ(left.count(c.after), *c.after == '\0' ? 0u : 1u);
        EXPECT_LT(left.size(), 4u);
    }
}

// Each refusal is one line naming what was refused, status 1, and no
// picture, whole or partial, left behind.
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
        {"missing conicarr.arr", {"adir/conicarr.arr"},
         "conicview: adir/conicarr.arr: " + std::string(std::strerror(ENOENT)) +
             " (conicarr makes it: run conicarr first)\n"},
        {"unreadable file", {"locked.arr"}, reason("locked.arr", EACCES), true},
        {"file is a directory", {"adir"}, reason("adir", EISDIR)},
        {"short file", {"short.arr"}, "conicview: short.arr: file is 1000 bytes, needs 128000\n"},
        {"empty file", {"empty.arr"}, "conicview: empty.arr: file is 0 bytes, needs 128000\n"},
        {"missing directory", {"-o", "nowhere"}, reason("nowhere", ENOENT)},
        {"directory not writable", {"-o", "sealed"}, reason("sealed", EACCES), true},
        {"picture cannot be written whole", {}, reason("conic-angle.png", EFBIG), false, 4096},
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
        fs::create_directory(dir.path / "sealed");
        fs::permissions(dir.path / "sealed", fs::perms::owner_read | fs::perms::owner_exec |
                                                 fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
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
    }
}

}  // namespace
