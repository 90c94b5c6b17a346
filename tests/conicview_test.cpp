// The real conicview, run in a fresh directory on an array file made from
// the tables: the pictures it writes and the inputs it refuses.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <png.h>
#include <set>

#include "conic_tables.h"
#include "program_runner.h"
#include "table_checks.h"

namespace fs = std::filesystem;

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

TEST(Conicview, TakesAFileADirectoryAndAScale)
{
    ScratchDir dir;
    writeFile(dir.path / "longer.arr", tablesFile() + "a tail conicarr left alone");
    fs::create_directory(dir.path / "out");
    const RunResult run = runProgram(dir.path, conicview({"--scale", "1", "-o", "out", "longer.arr"}));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "out/conic-angle.png\nout/conic-depth.png\nout/conic-tunnel.png\n");
    const Decoded depth = decodePng(dir.path / "out" / "conic-depth.png");
    ASSERT_EQ(depth.width, 320);
    ASSERT_EQ(depth.height, 200);
    expectNear(depth.at(160, 100), {0x44, 0x01, 0x54});

    const RunResult big = runProgram(dir.path, conicview({"--scale=8", "-o", "out", "longer.arr"}));
    EXPECT_EQ(big.exitStatus, 0);
    EXPECT_EQ(decodePng(dir.path / "out" / "conic-tunnel.png").width, 2560);
}

TEST(Conicview, HelpGoesToStandardOutput)
{
    ScratchDir dir;
    const RunResult run = runProgram(dir.path, conicview({"--help"}));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out.rfind("usage: conicview [-o DIR] [--scale N] [FILE]\n", 0), 0u);
    EXPECT_EQ(run.err, "");
}

TEST(Conicview, RefusesUsageMistakes)
{
    const std::vector<std::vector<std::string>> mistakes = {
        {"--bogus"}, {"-x"},          {"--scale", "0"}, {"--scale", "9"}, {"--scale", "x"},
        {"--scale", "2x"}, {"--scale"}, {"-o"},          {"a.arr", "b.arr"},
    };
    for (const auto& args : mistakes) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        const RunResult run = runProgram(dir.path, conicview(args));
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("\nusage: conicview [-o DIR] [--scale N] [FILE]\n"), std::string::npos) << run.err;
        EXPECT_EQ(entriesOf(dir.path), std::set<std::string>{"conicarr.arr"});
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
        {"unreadable file", {"locked.arr"}, reason("locked.arr", EACCES), true},
        {"file is a directory", {"adir"}, reason("adir", EISDIR)},
        {"short file", {"short.arr"}, "conicview: short.arr: 1000 bytes, but an array file holds 128000\n"},
        {"empty file", {"empty.arr"}, "conicview: empty.arr: 0 bytes, but an array file holds 128000\n"},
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
