// The page's side of the library: plain C functions over the page's buffers,
// for conic_module.js to call. The tables are built and drawn here. The
// page has no file system (emscripten's would weigh more than the rest of
// the page's script together): an array file's bytes are the tables as they
// lie in memory, the angle table then the depth table, so the page downloads
// the built tables as they are, and copies an opened file's first 128,000
// bytes here for the library to load from memory.

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>
#include <conicarr/tunnel_renderer.h>
#include <conicarr/tunnel_textures.h>

#include <cstdint>

#include <emscripten/emscripten.h>

namespace {

static_assert(sizeof(conicarr::ConicTables) == conicarr::conicArrayBytes,
              "an array file's bytes are the tables as they lie in memory");

// The largest picture, in pixels a side, that the page hands over whole to
// be made into a texture; the page shrinks a larger one to fit first.
constexpr int pictureSide = 1024;

// built: the tables made at load, the only ones ever downloaded. shown: the
// ones drawn, built or opened. opened: an opened file's first bytes, as many
// as the tables take. The frame is the 320 x 200 cells, one pixel each: the
// browser enlarges it, which costs the page nothing per device pixel.
struct PageBuffers {
    conicarr::ConicTables built;
    conicarr::ConicTables shown;
    std::uint8_t opened[conicarr::conicArrayBytes];
    std::uint32_t texture[conicarr::textureSide * conicarr::textureSide];  // RGBA bytes, row 0 first
    std::uint32_t frame[conicarr::screenColumns * conicarr::screenRows];   // RGBA bytes, row 0 first
    std::uint8_t shadeOfDepth[256];                                        // the fog: a shade for every depth
    std::uint8_t picture[pictureSide * pictureSide * 4];                   // a decoded picture, RGBA bytes
    conicarr::ArrayFileMessage message;
};

PageBuffers page;

}  // namespace

extern "C" {

// The tables built, shown, and the fog's shades made.
EMSCRIPTEN_KEEPALIVE void conic_web_build()
{
    conicarr::buildConicTables(page.built);
    page.shown = page.built;
    conicarr::makeFogShades(page.shadeOfDepth);
}

// The library's textures, numbered as TextureKind numbers them: how many,
// each one's name, and one made into the texture drawn.
EMSCRIPTEN_KEEPALIVE int conic_web_texture_kinds()
{
    return conicarr::textureKindCount;
}
EMSCRIPTEN_KEEPALIVE const char* conic_web_texture_name(int kind)
{
    return conicarr::textureName(static_cast<conicarr::TextureKind>(kind));
}
EMSCRIPTEN_KEEPALIVE int conic_web_make_texture(int kind)
{
    return conicarr::makeTexture(static_cast<conicarr::TextureKind>(kind), page.texture) ? 1 : 0;
}

// A picture of width x height pixels, at most pictureSide each, already in
// the picture's bytes row after row, made into the texture drawn.
EMSCRIPTEN_KEEPALIVE std::uint8_t* conic_web_picture()
{
    return page.picture;
}
EMSCRIPTEN_KEEPALIVE int conic_web_picture_side()
{
    return pictureSide;
}
EMSCRIPTEN_KEEPALIVE int conic_web_texture_from_picture(int width, int height)
{
    if (width > pictureSide || height > pictureSide)
        return 0;
    return conicarr::textureFromPixels(page.picture, width, height, std::ptrdiff_t{width} * 4, page.texture) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const conicarr::ConicTables* conic_web_built_tables()
{
    return &page.built;
}
EMSCRIPTEN_KEEPALIVE const conicarr::ConicTables* conic_web_shown_tables()
{
    return &page.shown;
}
EMSCRIPTEN_KEEPALIVE std::uint8_t* conic_web_opened_bytes()
{
    return page.opened;
}
EMSCRIPTEN_KEEPALIVE std::uint32_t* conic_web_texture()
{
    return page.texture;
}
EMSCRIPTEN_KEEPALIVE std::uint8_t* conic_web_shades()
{
    return page.shadeOfDepth;
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* conic_web_frame()
{
    return page.frame;
}
// Why the last file opened was refused: "file is 1000 bytes, needs 128000".
EMSCRIPTEN_KEEPALIVE const char* conic_web_message()
{
    return page.message.text;
}

// Draws the shown tables into the frame, one pixel a cell, in the tunnel's
// shape (repeats round it, twist along it), fogged by the shade of each
// cell's depth or not; returns whether it drew. Unfogged, the
// frame takes a fraction of the fogged one's time, so the page keeps both
// forms; tests/web/measure_page.mjs measures each.
EMSCRIPTEN_KEEPALIVE int conic_web_draw(int turn, int move, int rowsPerDepth, int fogged, int repeats, int twist)
{
    const conicarr::TunnelView view{turn, move, rowsPerDepth};
    const conicarr::TunnelShape shape{repeats, twist};
    const conicarr::FrameFactors cells{1, 1};
    const conicarr::RowPitch pitch{conicarr::screenColumns * std::ptrdiff_t{sizeof page.frame[0]}};
    if (fogged != 0)
        return conicarr::drawTunnel(page.shown, page.texture, page.shadeOfDepth, view, shape, cells, page.frame, pitch);
    return conicarr::drawTunnel(page.shown, page.texture, view, shape, cells, page.frame, pitch);
}

// Where a frame of the pixel shape goes in an area of width x height device
// pixels, as the fit asks: x, y, width and height, in placement's four ints.
EMSCRIPTEN_KEEPALIVE const conicarr::FramePlacement* conic_web_place(int width, int height, int pixelShape, int fit)
{
    static conicarr::FramePlacement placement;
    placement = conicarr::placeFrame(width, height, static_cast<conicarr::PixelShape>(pixelShape),
                                     static_cast<conicarr::FrameFit>(fit));
    return &placement;
}

// A file of fileSize bytes, its first 128,000 (or all it has) already in
// the opened bytes, is loaded as loadConicArray loads one: a longer file's
// tail does not matter, a shorter one is refused with its size. When
// loaded, its tables are the ones drawn from then on. Returns 0, or the
// error whose sentence conic_web_message then holds. The size is a double,
// as a file may pass 4 GB.
EMSCRIPTEN_KEEPALIVE int conic_web_open(double fileSize)
{
    const std::size_t held = fileSize < static_cast<double>(conicarr::conicArrayBytes)
                                 ? static_cast<std::size_t>(fileSize)
                                 : conicarr::conicArrayBytes;
    const conicarr::ArrayFileStatus status = conicarr::loadConicArrayFromMemory(page.opened, held, page.shown);
    if (!status.ok())
        page.message = conicarr::arrayFileMessage(status);
    return status.error;
}

EMSCRIPTEN_KEEPALIVE void conic_web_show_built()
{
    page.shown = page.built;
}

}  // extern "C"
