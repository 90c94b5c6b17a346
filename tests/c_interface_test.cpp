// The C interface against the C++ functions it stands for: the same tables,
// files, frames, textures and shades, byte for byte, each status and size
// carried across as the C++ call gave it, and every null pointer and bad
// size refused with EINVAL, nothing written. The sanitize stage runs these
// under AddressSanitizer and UndefinedBehaviorSanitizer, where a pointer
// let through unchecked would be caught reading or writing where it may not.

#include <gtest/gtest.h>

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_generator.h>
#include <conicarr/conicarr_c.h>
#include <conicarr/tunnel_renderer.h>
#include <conicarr/tunnel_textures.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "program_runner.h"
#include "table_checks.h"

namespace fs = std::filesystem;
using namespace conicarr;

namespace {

// The built tables in the C struct's type, for the calls that want a ConicarrTables. The bytes are
// copied straight across, which holds only while both structs lay out their tables alike;
// sameTables compares them field by field instead. Returned const, because the tests of this
// program share the one copy.
const ConicarrTables& cTables()
{
    // A function-local static: the lambda runs on the first call only, and later calls return the
    // same object.
    static const auto tables = [] {
        auto t = std::make_unique<ConicarrTables>();
        std::memcpy(t.get(), &builtTables(), sizeof *t);
        return t;
    }();
    return *tables;
}

// Compares the two tables as tableCells bytes each, through their field names, so an angle table
// swapped with a depth table shows as a difference, and bytes outside the two fields have no say.
bool sameTables(const ConicarrTables& c, const ConicTables& cpp)
{
    return std::memcmp(c.angle, cpp.angle, tableCells) == 0 && std::memcmp(c.depth, cpp.depth, tableCells) == 0;
}

// Copies the text into a std::string before the struct that conicarrMessage returns is gone. The
// size counts for codes whose text quotes it, as CONICARR_SHORT_FILE's does; for the others the
// default 0 will do.
std::string message(int error, std::size_t size = 0)
{
    return conicarrMessage(error, size).text;
}

// What countDirection has seen so far, handed to it as the callback's context. last starts at -1
// so that the first direction in order is 0.
struct Directions {
    int calls = 0;
    int last = -1;
    bool inOrder = true;
};

// The progress callback. It asserts nothing itself, and leaves the test to look at the totals once
// the build has returned.
void countDirection(void* context, int direction)
{
    auto* seen = static_cast<Directions*>(context);
    // Tested before last is overwritten, and once false it stays false: after 0, 1, 3 the third
    // call expects 2, clears inOrder, and a following 4 does not set it again.
    seen->inOrder = seen->inOrder && direction == seen->last + 1;
    seen->last = direction;
    ++seen->calls;
}

// Builds twice into the same buffer, with a callback and without, and then asks for a build into
// no tables; the one Directions counts across all three.
TEST(CInterface, BuildsTheTablesReportingEachDirectionWithItsContext)
{
    auto tables = std::make_unique<ConicarrTables>();
    // A fill before the build, so that cells the build leaves out keep 0xA5 and differ from the
    // expected tables.
    std::memset(tables.get(), 0xA5, sizeof *tables);
    Directions seen;
    ASSERT_EQ(conicarrBuildTables(tables.get(), countDirection, &seen), 0);
    EXPECT_TRUE(sameTables(*tables, builtTables()));
    // One call for each of 2048 directions. The count and the last value alone would accept a
    // repeat paired with a gap, so the order is checked as well.
    EXPECT_EQ(seen.calls, 2048);
    EXPECT_EQ(seen.last, 2047);
    EXPECT_TRUE(seen.inOrder);

    // Cleared, or the first build's result would pass for the second's.
    std::memset(tables.get(), 0, sizeof *tables);
    // A null callback is allowed, even with a context beside it: the tables are built all the
    // same, and the count stays at 2048 because nothing was there to call.
    ASSERT_EQ(conicarrBuildTables(tables.get(), nullptr, &seen), 0);
    EXPECT_TRUE(sameTables(*tables, builtTables()));
    EXPECT_EQ(seen.calls, 2048);
    // Null tables are refused before the work begins: a single progress call would take the count
    // to 2049.
    EXPECT_EQ(conicarrBuildTables(nullptr, countDirection, &seen), EINVAL);
    EXPECT_EQ(seen.calls, 2048);
}

// A round trip through the C functions, then the same file read by the C++ loader. The last step
// matters because a save and a load that made the same mistake would still agree with each other.
TEST(CInterface, SavesAndLoadsTheArrayFile)
{
    ScratchDir dir;
    const std::string path = (dir.path / CONICARR_ARRAY_NAME).string();
    const ConicarrStatus saved = conicarrSave(path.c_str(), &cTables());
    ASSERT_EQ(saved.error, 0) << message(saved.error);
    // The file holds the tables and nothing else, no header or trailer, so its size is known
    // exactly.
    EXPECT_EQ(fs::file_size(path), std::uintmax_t{CONICARR_ARRAY_BYTES});

    auto loaded = std::make_unique<ConicarrTables>();
    const ConicarrStatus status = conicarrLoad(path.c_str(), loaded.get());
    ASSERT_EQ(status.error, 0) << message(status.error);
    EXPECT_TRUE(sameTables(*loaded, builtTables()));
    ConicTables cpp;
    ASSERT_TRUE(loadConicArray(path.c_str(), cpp).ok());
    EXPECT_TRUE(sameTables(*loaded, cpp));
}

// Each failure comes back as the C++ call's own status, error and size, and
// its message is the C++ one's; the tables are left as they were.
TEST(CInterface, CarriesEachFailureAsTheCppCallGivesIt)
{
    // The files and paths that make the calls fail are set up first; the calls themselves run
    // while the cases array is filled, and the loop below only compares what they returned.
    ScratchDir dir;
    // The directory in the middle of this path does not exist, so the one path gives ENOENT both
    // to a load and to a save, which could otherwise have created the file.
    const std::string missing = (dir.path / "missing" / "conicarr.arr").string();
    const std::string shortPath = (dir.path / "short.arr").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // 1000 bytes are in the file before a load opens it.
    std::ofstream(shortPath, std::ios::binary) << std::string(1000, 'x');
    const std::string fifo = (dir.path / "fifo").string();
    // Nothing opens the other end of this FIFO, and a plain blocking open for writing would wait
    // for a reader; the save is expected to return CONICARR_PIPE_OR_SOCKET instead.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string directory = dir.path.string();

    // One operation done through both interfaces: the C status, the C++ status, and the code that
    // both must carry. Naming the code keeps two equal but wrong statuses from passing.
    struct Case {
        const char* what;
        ConicarrStatus c;
        ArrayFileStatus cpp;
        int error;
    };
    auto tables = std::make_unique<ConicarrTables>();
    // The pattern that the loop at the end of the test looks for in every cell, after the failed
    // loads.
    std::memset(tables.get(), 0x5A, sizeof *tables);
    // The C++ loads get tables of their own, so that only the C calls can disturb the pattern in
    // the others.
    ConicTables cppTables;
    // The C++ save takes an open stream where conicarrSave takes a path. A failed open is not
    // checked here: it travels in the stream, and saveConicArray reports it in its status, which
    // is what the C call's is compared with.
    ArrayFileStream missingStream = openConicArray(missing.c_str());
    ArrayFileStream fifoStream = openConicArray(fifo.c_str());
    ArrayFileStream directoryStream = openConicArray(directory.c_str());
    // An initialiser list is evaluated from left to right, so the calls run in the order written,
    // each C call just before its C++ twin.
    const Case cases[] = {
        {"load, missing", conicarrLoad(missing.c_str(), tables.get()), loadConicArray(missing.c_str(), cppTables),
         ENOENT},
        {"load, short", conicarrLoad(shortPath.c_str(), tables.get()), loadConicArray(shortPath.c_str(), cppTables),
         CONICARR_SHORT_FILE},
        {"save, missing", conicarrSave(missing.c_str(), &cTables()), saveConicArray(missingStream, builtTables()),
         ENOENT},
        {"save, a FIFO", conicarrSave(fifo.c_str(), &cTables()), saveConicArray(fifoStream, builtTables()),
         CONICARR_PIPE_OR_SOCKET},
        {"save, a directory", conicarrSave(directory.c_str(), &cTables()),
         saveConicArray(directoryStream, builtTables()), EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.c.error, c.error);
        EXPECT_EQ(c.c.error, c.cpp.error);
        EXPECT_EQ(c.c.size, c.cpp.size);
        // The message is made from the C status's two numbers alone, so this also shows that error
        // and size are enough to rebuild the C++ text.
        EXPECT_EQ(message(c.c.error, c.c.size), arrayFileMessage(c.cpp).text);
    }
    // The index is that of the short load in the list above, and has to follow it if cases are put
    // in before it. The size is the 1000 bytes written to the file.
    EXPECT_EQ(cases[1].c.size, 1000u);
    // Fixed texts and not only a comparison with C++, so that a change to both at once is noticed
    // too. Plain errno values get the system's own text; 0 gets one of the library's.
    EXPECT_EQ(message(CONICARR_SHORT_FILE, 1000), "file is 1000 bytes, needs 128000");
    EXPECT_EQ(message(ENOENT), std::strerror(ENOENT));
    EXPECT_EQ(message(EINVAL), std::strerror(EINVAL));
    EXPECT_EQ(message(0), "no error");
    // Neither failed load may write a part of the tables, not even the one that found 1000 bytes
    // to read. ASSERT stops at the first changed cell, so one fault does not print a line for each
    // cell.
    for (std::size_t i = 0; i < tableCells; ++i)
        ASSERT_TRUE(tables->angle[i] == 0x5A && tables->depth[i] == 0x5A) << "cell " << i << " changed";
}

// A load from a buffer longer than the file, from one a byte too short, and from none at all. The
// file's bytes are simply the struct's bytes.
TEST(CInterface, LoadsFromMemory)
{
    // Seven bytes more than the file needs: a longer buffer is accepted and its tail left alone,
    // as the successful load below shows.
    std::vector<std::uint8_t> file(CONICARR_ARRAY_BYTES + 7, 0xEE);
    std::memcpy(file.data(), &cTables(), sizeof(ConicarrTables));
    auto tables = std::make_unique<ConicarrTables>();
    ConicarrStatus status = conicarrLoadFromMemory(file.data(), file.size(), tables.get());
    EXPECT_EQ(status.error, 0);
    EXPECT_TRUE(sameTables(*tables, builtTables()));

    // The good load has just filled the tables, so they are patterned again before the calls that
    // must leave them as they are.
    std::memset(tables.get(), 0x5A, sizeof *tables);
    // The buffer really holds enough; only the size passed is one short, so it is the size
    // argument that decides. The status gives back that size, not the size needed.
    status = conicarrLoadFromMemory(file.data(), CONICARR_ARRAY_BYTES - 1, tables.get());
    EXPECT_EQ(status.error, CONICARR_SHORT_FILE);
    EXPECT_EQ(status.size, std::size_t{CONICARR_ARRAY_BYTES - 1});
    // A null with no bytes is an empty file; with bytes, no file at all.
    status = conicarrLoadFromMemory(nullptr, 0, tables.get());
    // The same null pointer with a size that is not 0 gives EINVAL instead, as the test of null
    // pointers and bad sizes checks.
    EXPECT_EQ(status.error, CONICARR_SHORT_FILE);
    EXPECT_EQ(status.size, 0u);
    // One cell speaks for both refused loads, since the pattern was last written before the first
    // of them.
    EXPECT_EQ(tables->angle[0], 0x5A);
}

// Every argument a function needs, null or out of range, in turn: EINVAL
// and nothing done. Under the sanitizers a pointer passed on unchecked
// would fault instead.
TEST(CInterface, RefusesNullPointersAndBadSizes)
{
    // The path names no file at any time in this test, so a load given null tables would answer
    // ENOENT if it went to the file first; EINVAL shows that the pointer comes before it.
    ScratchDir dir;
    const std::string path = (dir.path / "conicarr.arr").string();
    auto tables = std::make_unique<ConicarrTables>();
    std::vector<std::uint8_t> file(CONICARR_ARRAY_BYTES);
    struct Case {
        const char* what;
        int error;
    };
    const Case cases[] = {
        {"load, null path", conicarrLoad(nullptr, tables.get()).error},
        {"load, null tables", conicarrLoad(path.c_str(), nullptr).error},
        {"load from memory, null data", conicarrLoadFromMemory(nullptr, file.size(), tables.get()).error},
        {"load from memory, null tables", conicarrLoadFromMemory(file.data(), file.size(), nullptr).error},
        {"save, null path", conicarrSave(nullptr, &cTables()).error},
        {"save, null tables", conicarrSave(path.c_str(), nullptr).error},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, EINVAL) << c.what;
    // A save refused for its null tables must not have created an empty file on the way.
    EXPECT_FALSE(fs::exists(path));
}

// A frame of width x height pixels with a margin: the pitch is the frame's
// row and `padding` pixels more, and every pixel starts as `fill`.
template <typename Pixel>
struct Frame {
    FrameSize size;
    int padding;
    std::vector<Pixel> pixels;

    // The pixels' size calls width(), which reads size and padding, so those two must stay
    // declared above pixels: members are initialised in the order of declaration. For 320 x 200
    // with 3 of padding it is 323 * 200 = 64,600 pixels.
    Frame(FrameSize s, int pad, Pixel fill)
        : size(s), padding(pad), pixels(static_cast<std::size_t>(s.height) * width(), fill)
    {
    }
    // The row as it lies in memory, padding included, in pixels; size.width is the part that is
    // drawn.
    std::size_t width() const { return static_cast<std::size_t>(size.width + padding); }
    // In bytes, as the draw functions take it: 323 pixels are 1292 bytes at 32 bits a pixel and
    // 323 at 8.
    std::ptrdiff_t pitch() const { return static_cast<std::ptrdiff_t>(width() * sizeof(Pixel)); }
};

// The frame size that a whole scale stands for in the unshaped draw calls, so that a Frame is made
// as large as they draw: scale 2 gives 640 x 400.
FrameSize scaled(int scale)
{
    return FrameSize{CONICARR_SCREEN_COLUMNS * scale, CONICARR_SCREEN_ROWS * scale};
}

// The C call and the C++ call, each on its own copy of frame: both draw,
// and the same pixels, margins and all.
template <typename Pixel, typename CDraw, typename CppDraw>
void expectSameFrames(const char* form, const Frame<Pixel>& frame, CDraw cDraw, CppDraw cppDraw)
{
    // Both copies start with the same fill, so a pixel or margin written by only one of the calls
    // leaves the vectors different.
    Frame<Pixel> c = frame, cpp = frame;
    // The C form returns 0 for success and the C++ form true, hence the two kinds of assertion. A
    // failed ASSERT leaves only this function, and the caller goes on to its next form.
    ASSERT_EQ(cDraw(c.pixels.data(), c.pitch()), 0) << form;
    ASSERT_TRUE(cppDraw(cpp.pixels.data(), RowPitch{cpp.pitch()})) << form;
    EXPECT_EQ(c.pixels, cpp.pixels) << form;
}

// A texture whose every texel differs from its neighbours, and shades that
// differ at every depth, so that a turn, move or depth taken for another
// shows.
std::vector<std::uint32_t> texture32()
{
    // One texel for each cell of the square texture, row after row.
    std::vector<std::uint32_t> t(CONICARR_TEXTURE_SIDE * CONICARR_TEXTURE_SIDE);
    // The factor is odd, so modulo 2 to the 32 no two indices give the same texel: index 1 gives
    // 2654435761, index 2 gives 1013904226.
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<std::uint32_t>(i * 2654435761u);
    return t;
}
// Test bytes that can be had again from the same count and seed; callers take different seeds, so
// that a texture and a shade table passed in each other's place do not hold the same bytes.
std::vector<std::uint8_t> bytes(std::size_t count, unsigned seed)
{
    std::vector<std::uint8_t> b(count);
    // The shift keeps rows of 256 from repeating, since 256 * 131 is 0 modulo 256. With seed 1,
    // index 0 gives 1 and index 256 gives 0; without the shift both would be 1.
    for (std::size_t i = 0; i < count; ++i)
        b[i] = static_cast<std::uint8_t>((i * 131 + seed) ^ (i >> 8));
    return b;
}

// The view, each field set by its name, as a C caller sets it: taken
// across for bits in the wrong order, it would draw another frame.
ConicarrView namedView(int turn, int move, int rowsPerDepth)
{
    ConicarrView view{};
    view.turn = turn;
    view.move = move;
    view.rowsPerDepth = rowsPerDepth;
    return view;
}
const ConicarrView cView = namedView(7, -3, 2);
// The same view as cView, its fields in the C++ order. The three values differ and one is
// negative, so swapped fields or a lost sign change the frame.
const TunnelView cppView{7, -3, 2};

// The four unshaped forms at three scales, each drawn through C and through C++ with the same
// inputs. The paddings differ from form to form, so that a pitch worked out from the scale instead
// of taken from the argument would show.
TEST(CInterface, DrawsEachFormAsDrawTunnelDoes)
{
    const auto t32 = texture32();
    const auto t8 = bytes(65536, 1);
    // A full table of 256 x 256 shades for the 8-bit form, while the fogged form takes one shade
    // for each of 256 depths.
    const auto shades = bytes(65536, 2);
    const auto shadeOfDepth = bytes(256, 3);
    const ConicarrTables* c = &cTables();
    const ConicTables& tables = builtTables();
    for (const int scale : {1, 2, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const FrameScale s{scale};
        expectSameFrames(
            "32-bit", Frame<std::uint32_t>(scaled(scale), 3, 0xDEADBEEF),
            [&](std::uint32_t* p, std::ptrdiff_t pitch) {
                return conicarrDrawTunnel32(c, t32.data(), cView, scale, p, pitch);
            },
            [&](std::uint32_t* p, RowPitch pitch) { return drawTunnel(tables, t32.data(), cppView, s, p, pitch); });
        expectSameFrames(
            "fogged 32-bit", Frame<std::uint32_t>(scaled(scale), 1, 0xDEADBEEF),
            [&](std::uint32_t* p, std::ptrdiff_t pitch) {
                return conicarrDrawTunnelFogged32(c, t32.data(), shadeOfDepth.data(), cView, scale, p, pitch);
            },
            [&](std::uint32_t* p, RowPitch pitch) {
                return drawTunnel(tables, t32.data(), shadeOfDepth.data(), cppView, s, p, pitch);
            });
        // At one byte a pixel the pitch need not be a multiple of 4: 325 bytes at scale 1.
        expectSameFrames(
            "8-bit", Frame<std::uint8_t>(scaled(scale), 5, 0xEE),
            [&](std::uint8_t* p, std::ptrdiff_t pitch) {
                return conicarrDrawTunnel8(c, t8.data(), cView, scale, p, pitch);
            },
            [&](std::uint8_t* p, RowPitch pitch) { return drawTunnel(tables, t8.data(), cppView, s, p, pitch); });
        expectSameFrames(
            "shaded 8-bit", Frame<std::uint8_t>(scaled(scale), 2, 0xEE),
            [&](std::uint8_t* p, std::ptrdiff_t pitch) {
                return conicarrDrawTunnelShaded8(c, t8.data(), shades.data(), cView, scale, p, pitch);
            },
            [&](std::uint8_t* p, RowPitch pitch) {
                return drawTunnel(tables, t8.data(), shades.data(), cppView, s, p, pitch);
            });
    }
}

// Starts from arguments that would draw and spoils one in each call. Both frames are shared by all
// the calls and looked at once at the end, since a refused call may not write a single pixel.
TEST(CInterface, DrawsNothingForANullPointerOrAFrameThatDoesNotFit)
{
    const auto t32 = texture32();
    const auto t8 = bytes(65536, 1);
    const auto shades = bytes(65536, 2);
    // No padding here, so the pitch is the least that fits, 1280 bytes at 32 bits and 320 at 8,
    // and one byte less is already too short.
    Frame<std::uint32_t> f32(scaled(1), 0, 0x12345678);
    Frame<std::uint8_t> f8(scaled(1), 0, 0x12);
    const ConicarrTables* tables = &cTables();
    std::uint32_t* p32 = f32.pixels.data();
    std::uint8_t* p8 = f8.pixels.data();
    const std::ptrdiff_t pitch32 = f32.pitch();
    const std::ptrdiff_t pitch8 = f8.pitch();
    struct Case {
        const char* what;
        int error;
    };
    // At 32 bits the pitch has two rules: 1280 - 1 and 1280 - 4 are too short, while 1280 + 2 is
    // long enough but no whole number of 4-byte pixels. Scale 2 needs 2560 bytes a row, so a call
    // that let it through would also write beyond the buffer.
    const Case cases[] = {
        {"32, null tables", conicarrDrawTunnel32(nullptr, t32.data(), cView, 1, p32, pitch32)},
        {"32, null texture", conicarrDrawTunnel32(tables, nullptr, cView, 1, p32, pitch32)},
        {"32, null pixels", conicarrDrawTunnel32(tables, t32.data(), cView, 1, nullptr, pitch32)},
        {"32, scale 0", conicarrDrawTunnel32(tables, t32.data(), cView, 0, p32, pitch32)},
        {"32, scale -1", conicarrDrawTunnel32(tables, t32.data(), cView, -1, p32, pitch32)},
        {"32, pitch a byte short", conicarrDrawTunnel32(tables, t32.data(), cView, 1, p32, pitch32 - 1)},
        {"32, pitch a pixel short", conicarrDrawTunnel32(tables, t32.data(), cView, 1, p32, pitch32 - 4)},
        {"32, pitch not whole pixels", conicarrDrawTunnel32(tables, t32.data(), cView, 1, p32, pitch32 + 2)},
        {"32, scale 2 in scale 1's pitch", conicarrDrawTunnel32(tables, t32.data(), cView, 2, p32, pitch32)},
        {"8, null tables", conicarrDrawTunnel8(nullptr, t8.data(), cView, 1, p8, pitch8)},
        {"8, null texture", conicarrDrawTunnel8(tables, nullptr, cView, 1, p8, pitch8)},
        {"8, null pixels", conicarrDrawTunnel8(tables, t8.data(), cView, 1, nullptr, pitch8)},
        {"8, scale 0", conicarrDrawTunnel8(tables, t8.data(), cView, 0, p8, pitch8)},
        {"8, pitch short", conicarrDrawTunnel8(tables, t8.data(), cView, 1, p8, pitch8 - 1)},
        {"shaded, null tables", conicarrDrawTunnelShaded8(nullptr, t8.data(), shades.data(), cView, 1, p8, pitch8)},
        {"shaded, null texture", conicarrDrawTunnelShaded8(tables, nullptr, shades.data(), cView, 1, p8, pitch8)},
        {"shaded, null shades", conicarrDrawTunnelShaded8(tables, t8.data(), nullptr, cView, 1, p8, pitch8)},
        {"shaded, null pixels", conicarrDrawTunnelShaded8(tables, t8.data(), shades.data(), cView, 1, nullptr, pitch8)},
        {"shaded, scale 0", conicarrDrawTunnelShaded8(tables, t8.data(), shades.data(), cView, 0, p8, pitch8)},
        {"shaded, pitch short", conicarrDrawTunnelShaded8(tables, t8.data(), shades.data(), cView, 1, p8, pitch8 - 1)},
        {"fogged, null tables", conicarrDrawTunnelFogged32(nullptr, t32.data(), shades.data(), cView, 1, p32, pitch32)},
        {"fogged, null texture", conicarrDrawTunnelFogged32(tables, nullptr, shades.data(), cView, 1, p32, pitch32)},
        {"fogged, null shades", conicarrDrawTunnelFogged32(tables, t32.data(), nullptr, cView, 1, p32, pitch32)},
        {"fogged, null pixels",
         conicarrDrawTunnelFogged32(tables, t32.data(), shades.data(), cView, 1, nullptr, pitch32)},
        {"fogged, scale 0", conicarrDrawTunnelFogged32(tables, t32.data(), shades.data(), cView, 0, p32, pitch32)},
        {"fogged, pitch not whole pixels",
         conicarrDrawTunnelFogged32(tables, t32.data(), shades.data(), cView, 1, p32, pitch32 + 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, EINVAL) << c.what;
    // Comparing with a fresh vector of the fill value covers every pixel, whichever call might
    // have written it.
    EXPECT_EQ(f32.pixels, std::vector<std::uint32_t>(f32.pixels.size(), 0x12345678)) << "a refused frame was drawn";
    EXPECT_EQ(f8.pixels, std::vector<std::uint8_t>(f8.pixels.size(), 0x12)) << "a refused frame was drawn";
}

// A shape with its fields set by name, as namedView does for the view, so that the test does not
// depend on the order of the struct's fields.
ConicarrShape namedShape(int repeats, int twist)
{
    ConicarrShape shape{};
    shape.repeats = repeats;
    shape.twist = twist;
    return shape;
}
// The same for a frame size, where width and height taken for each other would pass unseen only in
// a square frame.
ConicarrFrameSize namedSize(int width, int height)
{
    ConicarrFrameSize size{};
    size.width = width;
    size.height = height;
    return size;
}

// The shaped forms take a shape and a size in pixels in place of a scale, so each case carries
// both, and each of the four forms is drawn for it through C and C++.
TEST(CInterface, DrawsEachShapedFormAsDrawTunnelDoes)
{
    const auto t32 = texture32();
    const auto t8 = bytes(65536, 1);
    const auto shades = bytes(65536, 2);
    const auto shadeOfDepth = bytes(256, 3);
    const ConicTables& tables = builtTables();
    // Kept in the C++ types; the C structs are made from them inside the loop, so both calls are
    // given the same numbers.
    struct Case {
        TunnelShape shape;
        FrameSize size;
    };
    // The plain tunnel at 320 x 200; shaped, at sizes of no whole factor,
    // one narrower than the screen; at whole factors apart.
    const Case cases[] = {{{1, 0}, {320, 200}}, {{3, -5}, {400, 250}}, {{16, 7}, {97, 61}}, {{2, 1}, {640, 600}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("repeats " + std::to_string(c.shape.repeats) + ", twist " + std::to_string(c.shape.twist) + ", " +
                     std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
        // Rebuilt field by field and not copied as bytes, as a C caller would fill them in.
        const ConicarrShape shape = namedShape(c.shape.repeats, c.shape.twist);
        const ConicarrFrameSize size = namedSize(c.size.width, c.size.height);
        expectSameFrames(
            "32-bit", Frame<std::uint32_t>(c.size, 3, 0xDEADBEEF),
            [&](std::uint32_t* p, std::ptrdiff_t pitch) {
                return conicarrDrawShapedTunnel32(&cTables(), t32.data(), cView, shape, size, p, pitch);
            },
            [&](std::uint32_t* p, RowPitch pitch) {
                return drawTunnel(tables, t32.data(), cppView, c.shape, c.size, p, pitch);
            });
        expectSameFrames(
            "fogged 32-bit", Frame<std::uint32_t>(c.size, 1, 0xDEADBEEF),
            [&](std::uint32_t* p, std::ptrdiff_t pitch) {
                return conicarrDrawShapedTunnelFogged32(&cTables(), t32.data(), shadeOfDepth.data(), cView, shape, size,
                                                        p, pitch);
            },
            [&](std::uint32_t* p, RowPitch pitch) {
                return drawTunnel(tables, t32.data(), shadeOfDepth.data(), cppView, c.shape, c.size, p, pitch);
            });
        // The padding of 5 makes the row of the 97-pixel frame 102 bytes, so the 8-bit forms are
        // also drawn at a pitch that is no multiple of 4.
        expectSameFrames(
            "8-bit", Frame<std::uint8_t>(c.size, 5, 0xEE),
            [&](std::uint8_t* p, std::ptrdiff_t pitch) {
                return conicarrDrawShapedTunnel8(&cTables(), t8.data(), cView, shape, size, p, pitch);
            },
            [&](std::uint8_t* p, RowPitch pitch) {
                return drawTunnel(tables, t8.data(), cppView, c.shape, c.size, p, pitch);
            });
        expectSameFrames(
            "shaded 8-bit", Frame<std::uint8_t>(c.size, 2, 0xEE),
            [&](std::uint8_t* p, std::ptrdiff_t pitch) {
                return conicarrDrawShapedTunnelShaded8(&cTables(), t8.data(), shades.data(), cView, shape, size, p,
                                                       pitch);
            },
            [&](std::uint8_t* p, RowPitch pitch) {
                return drawTunnel(tables, t8.data(), shades.data(), cppView, c.shape, c.size, p, pitch);
            });
    }
}

// The shaped counterpart of the test for null pointers and frames that do not fit: one bad
// argument a call, the same two frames throughout, and their fill checked at the end.
TEST(CInterface, DrawsNoShapedFrameForANullPointerOrABadShapeOrSize)
{
    const auto t32 = texture32();
    const auto t8 = bytes(65536, 1);
    const auto shades = bytes(65536, 2);
    // A size that is no multiple of the screen's, with no padding: the pitches are 400 bytes and
    // 100, the least that fit.
    Frame<std::uint32_t> f32({100, 50}, 0, 0x12345678);
    Frame<std::uint8_t> f8({100, 50}, 0, 0x12);
    const ConicarrTables* tables = &cTables();
    std::uint32_t* p32 = f32.pixels.data();
    std::uint8_t* p8 = f8.pixels.data();
    const std::ptrdiff_t pitch32 = f32.pitch();
    const std::ptrdiff_t pitch8 = f8.pitch();
    // A shape and a size that are accepted, so that each refusal below is due to the one argument
    // changed.
    const ConicarrShape shape = namedShape(2, 3);
    const ConicarrFrameSize size = namedSize(100, 50);
    struct Case {
        const char* what;
        int error;
    };
    // Repeats go from 1 to 16: the test before draws with both ends, and here 0 and 17 are
    // refused. A zeroed struct has 0 repeats, so it is refused too, not taken as the plain tunnel.
    // Factors of 0 give a size that the draw call then refuses, so a caller may pass
    // conicarrFrameSizeOf's result on without looking at it.
    const Case cases[] = {
        {"32, null tables", conicarrDrawShapedTunnel32(nullptr, t32.data(), cView, shape, size, p32, pitch32)},
        {"32, null texture", conicarrDrawShapedTunnel32(tables, nullptr, cView, shape, size, p32, pitch32)},
        {"32, null pixels", conicarrDrawShapedTunnel32(tables, t32.data(), cView, shape, size, nullptr, pitch32)},
        {"32, repeats 0", conicarrDrawShapedTunnel32(tables, t32.data(), cView, namedShape(0, 3), size, p32, pitch32)},
        {"32, repeats 17",
         conicarrDrawShapedTunnel32(tables, t32.data(), cView, namedShape(17, 3), size, p32, pitch32)},
        {"32, a zeroed shape",
         conicarrDrawShapedTunnel32(tables, t32.data(), cView, ConicarrShape{}, size, p32, pitch32)},
        {"32, width 0", conicarrDrawShapedTunnel32(tables, t32.data(), cView, shape, namedSize(0, 50), p32, pitch32)},
        {"32, height 0", conicarrDrawShapedTunnel32(tables, t32.data(), cView, shape, namedSize(100, 0), p32, pitch32)},
        {"32, width -1", conicarrDrawShapedTunnel32(tables, t32.data(), cView, shape, namedSize(-1, 50), p32, pitch32)},
        {"32, factors 0", conicarrDrawShapedTunnel32(tables, t32.data(), cView, shape,
                                                     conicarrFrameSizeOf(ConicarrFrameFactors{0, 1}), p32, pitch32)},
        {"32, pitch a pixel short",
         conicarrDrawShapedTunnel32(tables, t32.data(), cView, shape, size, p32, pitch32 - 4)},
        {"32, pitch not whole pixels",
         conicarrDrawShapedTunnel32(tables, t32.data(), cView, shape, size, p32, pitch32 + 2)},
        {"8, null tables", conicarrDrawShapedTunnel8(nullptr, t8.data(), cView, shape, size, p8, pitch8)},
        {"8, null texture", conicarrDrawShapedTunnel8(tables, nullptr, cView, shape, size, p8, pitch8)},
        {"8, null pixels", conicarrDrawShapedTunnel8(tables, t8.data(), cView, shape, size, nullptr, pitch8)},
        {"8, repeats 17", conicarrDrawShapedTunnel8(tables, t8.data(), cView, namedShape(17, 0), size, p8, pitch8)},
        {"8, pitch short", conicarrDrawShapedTunnel8(tables, t8.data(), cView, shape, size, p8, pitch8 - 1)},
        {"shaded, null tables",
         conicarrDrawShapedTunnelShaded8(nullptr, t8.data(), shades.data(), cView, shape, size, p8, pitch8)},
        {"shaded, null texture",
         conicarrDrawShapedTunnelShaded8(tables, nullptr, shades.data(), cView, shape, size, p8, pitch8)},
        {"shaded, null shades",
         conicarrDrawShapedTunnelShaded8(tables, t8.data(), nullptr, cView, shape, size, p8, pitch8)},
        {"shaded, null pixels",
         conicarrDrawShapedTunnelShaded8(tables, t8.data(), shades.data(), cView, shape, size, nullptr, pitch8)},
        {"shaded, height 0", conicarrDrawShapedTunnelShaded8(tables, t8.data(), shades.data(), cView, shape,
                                                             namedSize(100, 0), p8, pitch8)},
        {"fogged, null tables",
         conicarrDrawShapedTunnelFogged32(nullptr, t32.data(), shades.data(), cView, shape, size, p32, pitch32)},
        {"fogged, null texture",
         conicarrDrawShapedTunnelFogged32(tables, nullptr, shades.data(), cView, shape, size, p32, pitch32)},
        {"fogged, null shades",
         conicarrDrawShapedTunnelFogged32(tables, t32.data(), nullptr, cView, shape, size, p32, pitch32)},
        {"fogged, null pixels",
         conicarrDrawShapedTunnelFogged32(tables, t32.data(), shades.data(), cView, shape, size, nullptr, pitch32)},
        {"fogged, repeats 0", conicarrDrawShapedTunnelFogged32(tables, t32.data(), shades.data(), cView,
                                                               namedShape(0, 0), size, p32, pitch32)},
        {"fogged, pitch not whole pixels",
         conicarrDrawShapedTunnelFogged32(tables, t32.data(), shades.data(), cView, shape, size, p32, pitch32 + 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, EINVAL) << c.what;
    EXPECT_EQ(f32.pixels, std::vector<std::uint32_t>(f32.pixels.size(), 0x12345678)) << "a refused frame was drawn";
    EXPECT_EQ(f8.pixels, std::vector<std::uint8_t>(f8.pixels.size(), 0x12)) << "a refused frame was drawn";
}

// The results are plain structs, so C and C++ are compared for good input and bad alike; what a
// bad input should give is left to the C++ function.
TEST(CInterface, SizesAndPlacesFramesAsTheCppFunctionsDo)
{
    // The last three stand at the edge of int: 6710886 * 320 = 2147483520 still fits, 6710887 *
    // 320 = 2147483840 does not, and neither does 10737419 * 200 = 2147483800.
    const FrameFactors factors[] = {{1, 1},
                                    {5, 6},
                                    {3, 1},
                                    {0, 1},
                                    {1, 0},
                                    {-2, 3},
                                    {2147483647 / 320, 1},
                                    {2147483647 / 320 + 1, 1},
                                    {1, 2147483647 / 200 + 1}};
    for (const FrameFactors f : factors) {
        ConicarrFrameFactors named{};
        named.columns = f.columns;
        named.rows = f.rows;
        const ConicarrFrameSize c = conicarrFrameSizeOf(named);
        const FrameSize cpp = frameSizeOf(f);
        EXPECT_TRUE(c.width == cpp.width && c.height == cpp.height)
            << f.columns << " x " << f.rows << ": " << c.width << " x " << c.height << ", C++ " << cpp.width << " x "
            << cpp.height;
    }

    // Besides common screen sizes, a square, a buffer one column narrower than the 320 of the
    // screen, and two that have no area.
    const FrameSize buffers[] = {{320, 200}, {1920, 1080}, {1600, 1200}, {1000, 1000}, {319, 200}, {0, 100}, {-5, 7}};
    for (const FrameSize b : buffers) {
        // The shape 2 and the fits 3 and -1 are passed as bare numbers, as a C caller can pass any
        // int. The C++ call gets them through a cast, and the answers must still agree.
        for (const int shape : {int{CONICARR_SQUARE_PIXELS}, int{CONICARR_CRT_PIXELS}, 2}) {
            for (const int fit : {int{CONICARR_WHOLE_FACTORS}, int{CONICARR_FIT}, int{CONICARR_STRETCH}, 3, -1}) {
                const ConicarrFramePlacement c = conicarrPlaceFrame(b.width, b.height, shape, fit);
                const FramePlacement cpp = placeFrame(b.width, b.height, static_cast<PixelShape>(shape),
                                                      static_cast<FrameFit>(fit));
                EXPECT_TRUE(c.x == cpp.x && c.y == cpp.y && c.size.width == cpp.size.width &&
                            c.size.height == cpp.size.height)
                    << b.width << " x " << b.height << ", shape " << shape << ", fit " << fit << ": (" << c.x << ", "
                    << c.y << ") " << c.size.width << " x " << c.size.height << ", C++ (" << cpp.x << ", " << cpp.y
                    << ") " << cpp.size.width << " x " << cpp.size.height;
            }
        }
    }
    // The 4:3 screen's pixels at whole factors in a 1600 x 1200 buffer: 5 x 6.
    const ConicarrFramePlacement crt = conicarrPlaceFrame(1600, 1200, CONICARR_CRT_PIXELS, CONICARR_WHOLE_FACTORS);
    // 5 * 320 = 1600 and 6 * 200 = 1200, so the frame fills the buffer and no border is left to
    // centre it in: x and y are 0.
    EXPECT_TRUE(crt.x == 0 && crt.y == 0 && crt.size.width == 1600 && crt.size.height == 1200);
}

// Textures, their names, a texture from a picture, the fog's shades and the shade tables, each
// made through both interfaces into separate buffers and compared whole.
TEST(CInterface, MakesTheTexturesAndShadesTheCppFunctionsMake)
{
    std::vector<std::uint32_t> c(65536), cpp(65536);
    const int kinds[] = {CONICARR_CHECKERBOARD, CONICARR_BRICKS, CONICARR_RINGS, CONICARR_PLASMA, CONICARR_XOR_PATTERN};
    // Stops the build when the header's count of kinds and this list part ways, so a new kind
    // cannot go untested.
    static_assert(std::size(kinds) == CONICARR_TEXTURE_KINDS);
    for (const int kind : kinds) {
        const auto cppKind = static_cast<TextureKind>(kind);
        ASSERT_EQ(conicarrMakeTexture(kind, c.data()), 0);
        ASSERT_TRUE(makeTexture(cppKind, cpp.data()));
        EXPECT_EQ(c, cpp) << textureName(cppKind);
        ASSERT_NE(conicarrTextureName(kind), nullptr);
        EXPECT_STREQ(conicarrTextureName(kind), textureName(cppKind));
        // Starts as some other kind than the one looked up, so a call that returned 0 without
        // storing its answer would fail the comparison below.
        int found = kind == CONICARR_BRICKS ? CONICARR_PLASMA : CONICARR_BRICKS;
        EXPECT_EQ(conicarrFindTexture(textureName(cppKind), &found), 0);
        EXPECT_EQ(found, kind);
    }
    // The name itself, once: the loop only shows that the C and C++ names are equal, and would
    // accept one changed in both.
    EXPECT_STREQ(conicarrTextureName(CONICARR_XOR_PATTERN), "xor");

    // A picture of 3 x 2 pixels with a row of padding.
    const std::uint8_t picture[] = {1,  2,  3,  255, 4,  5,  6,  128, 7,  8,  9,  0,   99, 99, 99, 99,
                                    10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255, 99, 99, 99, 99};
    // The stride is in bytes: 3 pixels of 4 bytes are 12, and the 4 bytes of 99 after them make
    // 16. Rows taken as 12 bytes apart would draw the padding into the picture.
    ASSERT_EQ(conicarrTextureFromPixels(picture, 3, 2, 16, c.data()), 0);
    ASSERT_TRUE(textureFromPixels(picture, 3, 2, 16, cpp.data()));
    EXPECT_EQ(c, cpp);

    std::uint8_t fog[256], cppFog[256];
    ASSERT_EQ(conicarrMakeFogShades(fog), 0);
    ASSERT_TRUE(makeFogShades(cppFog));
    EXPECT_EQ(std::memcmp(fog, cppFog, sizeof fog), 0);

    // Three bytes for each of 256 colours.
    const auto palette = bytes(768, 4);
    const std::uint8_t fogRgb[3] = {10, 20, 30};
    const auto shadeOfDepth = bytes(256, 5);
    std::vector<std::uint8_t> shades(65536), cppShades(65536);
    ASSERT_EQ(conicarrMakeShadeTable(palette.data(), fogRgb, shades.data()), 0);
    ASSERT_TRUE(makeShadeTable(palette.data(), fogRgb, cppShades.data()));
    EXPECT_EQ(shades, cppShades) << "by the fog's curve";
    // The C++ side has one overloaded name for this and the call above; C needs a second name. The
    // shades are written over the earlier ones, and compared with a C++ table made from the same
    // caller's curve.
    ASSERT_EQ(conicarrMakeShadeTableBy(palette.data(), fogRgb, shadeOfDepth.data(), shades.data()), 0);
    ASSERT_TRUE(makeShadeTable(palette.data(), fogRgb, shadeOfDepth.data(), cppShades.data()));
    EXPECT_EQ(shades, cppShades) << "by shades of the caller's";
}

// Refusals for the texture and shade functions. The output buffers hold known values throughout,
// and so does kind, to show at the end that no refused call stored anything.
TEST(CInterface, RefusesTexturesAndShadesWithoutTheirBuffersOrSizes)
{
    std::vector<std::uint32_t> texels(65536, 0x01020304);
    std::vector<std::uint8_t> shades(65536, 0x42);
    const auto palette = bytes(768, 4);
    const std::uint8_t fogRgb[3] = {10, 20, 30};
    // Exactly 2 x 2 pixels of 4 bytes, so the picture cases have enough to read and differ from a
    // good call only in the argument named.
    const std::uint8_t picture[16] = {};
    int kind = CONICARR_RINGS;
    // Kinds are numbered from 0, so their count is the first number that is no kind.
    const int outside = CONICARR_TEXTURE_KINDS;
    struct Case {
        const char* what;
        int error;
    };
    // Names are matched with their case: "Plasma" is refused where "plasma" would be found. A
    // stride of 7 is one byte less than the 8 that a row of 2 pixels takes.
    const Case cases[] = {
        {"texture, null texels", conicarrMakeTexture(CONICARR_PLASMA, nullptr)},
        {"texture, a kind past the list", conicarrMakeTexture(outside, texels.data())},
        {"texture, a kind before it", conicarrMakeTexture(-1, texels.data())},
        {"find, null name", conicarrFindTexture(nullptr, &kind)},
        {"find, no such name", conicarrFindTexture("Plasma", &kind)},
        {"find, null kind", conicarrFindTexture("plasma", nullptr)},
        {"picture, null pixels", conicarrTextureFromPixels(nullptr, 2, 2, 8, texels.data())},
        {"picture, null texels", conicarrTextureFromPixels(picture, 2, 2, 8, nullptr)},
        {"picture, width 0", conicarrTextureFromPixels(picture, 0, 2, 8, texels.data())},
        {"picture, height 0", conicarrTextureFromPixels(picture, 2, 0, 8, texels.data())},
        {"picture, stride short", conicarrTextureFromPixels(picture, 2, 2, 7, texels.data())},
        {"fog, null shades", conicarrMakeFogShades(nullptr)},
        {"shade table, null palette", conicarrMakeShadeTable(nullptr, fogRgb, shades.data())},
        {"shade table, null fog", conicarrMakeShadeTable(palette.data(), nullptr, shades.data())},
        {"shade table, null shades", conicarrMakeShadeTable(palette.data(), fogRgb, nullptr)},
        {"shade table by, null shade of depth",
         conicarrMakeShadeTableBy(palette.data(), fogRgb, nullptr, shades.data())},
        {"shade table by, null shades", conicarrMakeShadeTableBy(palette.data(), fogRgb, palette.data(), nullptr)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, EINVAL) << c.what;
    // Both failed searches by name and the one without a name leave the caller's variable as it
    // was.
    EXPECT_EQ(kind, CONICARR_RINGS);
    // The name function has no status to return, so a kind outside the list is answered with a
    // null pointer, which a caller must test before printing it.
    EXPECT_EQ(conicarrTextureName(outside), nullptr);
    EXPECT_EQ(texels, std::vector<std::uint32_t>(65536, 0x01020304));
    EXPECT_EQ(shades, std::vector<std::uint8_t>(65536, 0x42));
}

}  // namespace
