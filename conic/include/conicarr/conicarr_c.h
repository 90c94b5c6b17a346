// The library from C, and from anything that calls C: the same tables,
// files, frames, textures and shades as the C++ headers, through plain
// structs, enums and functions. C11 or later, or C++; every function is the
// C++ function of the same job underneath, and none throws.
//
// Errors come back as values. A function that can fail returns 0 for done
// or an error: the system's errno of a file that could not be opened, read
// or written (ENOENT, EACCES, ...), EINVAL for an argument refused before
// anything is done (a null pointer, a size, scale, pitch or shape out of
// range), or one of the CONICARR_ codes below, which no errno takes. The
// file functions return the error with the size of a short file beside it.
// conicarrMessage turns either into a sentence for "program: file: reason".
#ifndef CONICARR_CONICARR_C_H
#define CONICARR_CONICARR_C_H

#include <stddef.h>
#include <stdint.h>

#include <conicarr/conic_export.h>
#include <conicarr/conic_version.h>  // CONICARR_VERSION_MAJOR, _MINOR, _PATCH

#ifdef __cplusplus
#define CONICARR_C_NOEXCEPT noexcept
extern "C" {
#else
#define CONICARR_C_NOEXCEPT
#endif

#define CONICARR_SCREEN_COLUMNS 320
#define CONICARR_SCREEN_ROWS 200
#define CONICARR_TABLE_CELLS 64000   // 320 x 200, one byte each
#define CONICARR_ARRAY_BYTES 128000  // the array file: angle table, then depth table
#define CONICARR_ARRAY_NAME "conicarr.arr"
#define CONICARR_TEXTURE_SIDE 256  // textures are 256 x 256 texels, row 0 first

// Error codes of the library's own, beside the errno values.
#define CONICARR_SHORT_FILE (-1)      // the file holds fewer than 128,000 bytes; size says how many
#define CONICARR_PIPE_OR_SOCKET (-3)  // the path names a FIFO or socket, refused without waiting

// The two tables: column x, row y of each at y * 320 + x.
typedef struct ConicarrTables {
    uint8_t angle[CONICARR_TABLE_CELLS];  // 0..255, 1/256 of a turn per unit
    uint8_t depth[CONICARR_TABLE_CELLS];  // grows with the log of the distance, 0..198
} ConicarrTables;

// What became of a load or a save: error 0 on success; with
// CONICARR_SHORT_FILE, size holds the bytes the file or buffer had.
typedef struct ConicarrStatus {
    int error;
    size_t size;
} ConicarrStatus;

// Room for any message conicarrMessage writes, a C string.
typedef struct ConicarrMessage {
    char text[128];
} ConicarrMessage;

// The error as a sentence: the system's own reason for an errno ("No such
// file or directory"), "file is 1000 bytes, needs 128000" for a short file
// of 1000 bytes (size is read for CONICARR_SHORT_FILE alone), "no error"
// for 0.
CONICARR_API ConicarrMessage conicarrMessage(int error, size_t size) CONICARR_C_NOEXCEPT;

// Called with each direction, 0 to 2047 in order, once it is done, and the
// context given with it; the call for 2047 comes when the tables are
// finished. It must return normally: a C++ function passed here must let no
// exception out.
typedef void (*ConicarrProgress)(void* context, int direction);

// Fills every cell of both tables, reporting each direction to progress
// (which may be NULL). The build needs 96 KiB of the calling thread's stack
// and allocates nothing. 0, or EINVAL for a null tables.
CONICARR_API int conicarrBuildTables(ConicarrTables* tables, ConicarrProgress progress,
                                     void* context) CONICARR_C_NOEXCEPT;

// Reads the tables from the first 128,000 bytes of the file at path (a
// longer file's tail is not read) into a buffer of its own, freed before it
// returns (ENOMEM when there is none); the tables change only on success.
CONICARR_API ConicarrStatus conicarrLoad(const char* path, ConicarrTables* tables) CONICARR_C_NOEXCEPT;

// The same from the size bytes at data, a file already in memory: fewer
// than 128,000 give CONICARR_SHORT_FILE with size. A null data with a size
// other than 0 is EINVAL; a null with 0 is a short file of 0 bytes.
CONICARR_API ConicarrStatus conicarrLoadFromMemory(const void* data, size_t size,
                                                   ConicarrTables* tables) CONICARR_C_NOEXCEPT;

// Saves the tables to the file at path: the angle table, then the depth
// table, into the file opened for update, created 0644 less the umask when
// missing and never truncated first, its 128,000 bytes reserved before the
// first is written (ENOSPC or EFBIG then, the old file untouched). error is
// the first failure: the open's, the reservation's, a write's, the close's.
// The signal mask is left alone, as <conicarr/conic_array_file.h> says.
CONICARR_API ConicarrStatus conicarrSave(const char* path, const ConicarrTables* tables) CONICARR_C_NOEXCEPT;

// Where a frame looks into the texture; only the low 8 bits of each field
// matter. A falling move from frame to frame flies into the tunnel.
// { 0, 0, 1 } is the plain view (a zeroed view shows one texture row at
// every depth).
typedef struct ConicarrView {
    int turn;          // added to every angle: texture columns
    int move;          // added to every depth row: texture rows
    int rowsPerDepth;  // texture rows per unit of depth
} ConicarrView;

// The four pixel forms at a whole scale: a frame of 320 * scale x
// 200 * scale pixels, rows pitch bytes apart. Pixel (px, py) is
// texture[((depth * rowsPerDepth + move) & 255) * 256 + ((angle + turn) & 255)]
// of the cell (px / scale, py / scale); the bytes between a row's end and
// the pitch are left as they are. 0, or EINVAL, drawing nothing, for a null
// pointer, a scale below 1, or a pitch shorter than a row of the frame or
// not a whole number of pixels.
// 32: 32-bit texels and pixels, any pixel format;
// 8: 8-bit texels and pixels, palette pictures;
// Shaded8: 8-bit, the pixel shades[depth * 256 + texel] by the cell's own
// depth (shades: 256 x 256 entries, conicarrMakeShadeTable);
// Fogged32: 32-bit, each of the texel's three low-order bytes c becomes
// (c * s + 127) / 255 with s = shadeOfDepth[depth] (256 entries,
// conicarrMakeFogShades), the high-order byte, the alpha, kept.
CONICARR_API int conicarrDrawTunnel32(const ConicarrTables* tables, const uint32_t* texture, ConicarrView view,
                                      int scale, uint32_t* pixels, ptrdiff_t pitch) CONICARR_C_NOEXCEPT;
CONICARR_API int conicarrDrawTunnel8(const ConicarrTables* tables, const uint8_t* texture, ConicarrView view, int scale,
                                     uint8_t* pixels, ptrdiff_t pitch) CONICARR_C_NOEXCEPT;
CONICARR_API int conicarrDrawTunnelShaded8(const ConicarrTables* tables, const uint8_t* texture, const uint8_t* shades,
                                           ConicarrView view, int scale, uint8_t* pixels,
                                           ptrdiff_t pitch) CONICARR_C_NOEXCEPT;
CONICARR_API int conicarrDrawTunnelFogged32(const ConicarrTables* tables, const uint32_t* texture,
                                            const uint8_t* shadeOfDepth, ConicarrView view, int scale, uint32_t* pixels,
                                            ptrdiff_t pitch) CONICARR_C_NOEXCEPT;

// The tunnel's shape beyond the view: the texture repeated around it and
// twisted into a spiral. A cell's texture column becomes
//   (angle * repeats + turn + depth * twist) & 255
// with the cell's own depth; its row stays (depth * rowsPerDepth + move) &
// 255. repeats is 1 to 16, twist any int; { 1, 0 } is the plain tunnel (a
// zeroed shape is refused).
typedef struct ConicarrShape {
    int repeats;
    int twist;
} ConicarrShape;

// A frame of any size in pixels: pixel (px, py) shows the cell under its
// centre, column ((2 * px + 1) * 320) / (2 * width) and row
// ((2 * py + 1) * 200) / (2 * height).
typedef struct ConicarrFrameSize {
    int width;
    int height;
} ConicarrFrameSize;

// Whole column and row factors, each 1 or more: a frame of 320 * columns x
// 200 * rows pixels.
typedef struct ConicarrFrameFactors {
    int columns;
    int rows;
} ConicarrFrameFactors;

// The size of the frame of whole factors; { 0, 0 }, which the drawing
// functions refuse, for a factor below 1 or a frame too large for an int.
CONICARR_API ConicarrFrameSize conicarrFrameSizeOf(ConicarrFrameFactors factors) CONICARR_C_NOEXCEPT;

// The four pixel forms above, shaped and of any size: pixel (px, py) at
// byte py * pitch + px * sizeof(pixel), nothing outside the frame written.
// 0, or EINVAL, drawing nothing, for a null pointer, a width or height
// below 1, repeats outside 1 to 16, or a pitch shorter than a row or not a
// whole number of pixels.
CONICARR_API int conicarrDrawShapedTunnel32(const ConicarrTables* tables, const uint32_t* texture, ConicarrView view,
                                            ConicarrShape shape, ConicarrFrameSize size, uint32_t* pixels,
                                            ptrdiff_t pitch) CONICARR_C_NOEXCEPT;
CONICARR_API int conicarrDrawShapedTunnel8(const ConicarrTables* tables, const uint8_t* texture, ConicarrView view,
                                           ConicarrShape shape, ConicarrFrameSize size, uint8_t* pixels,
                                           ptrdiff_t pitch) CONICARR_C_NOEXCEPT;
CONICARR_API int conicarrDrawShapedTunnelShaded8(const ConicarrTables* tables, const uint8_t* texture,
                                                 const uint8_t* shades, ConicarrView view, ConicarrShape shape,
                                                 ConicarrFrameSize size, uint8_t* pixels,
                                                 ptrdiff_t pitch) CONICARR_C_NOEXCEPT;
CONICARR_API int conicarrDrawShapedTunnelFogged32(const ConicarrTables* tables, const uint32_t* texture,
                                                  const uint8_t* shadeOfDepth, ConicarrView view, ConicarrShape shape,
                                                  ConicarrFrameSize size, uint32_t* pixels,
                                                  ptrdiff_t pitch) CONICARR_C_NOEXCEPT;

// Placing a frame in a larger buffer. The pixel shape: square, or the 4:3
// screen's, where a 320 x 200 picture filled the screen with pixels 5 wide
// and 6 tall (any value but CONICARR_CRT_PIXELS is square).
enum ConicarrPixelShape { CONICARR_SQUARE_PIXELS = 0, CONICARR_CRT_PIXELS = 1 };
// How the frame fills the buffer: the largest whole factors for the pixel
// shape (none, a zero size, when even 320 x 200 does not fit); the largest
// size of the pixel shape's picture, 320:200 square or 4:3 CRT; or the
// whole buffer. A fit outside the list places nothing.
enum ConicarrFrameFit { CONICARR_WHOLE_FACTORS = 0, CONICARR_FIT = 1, CONICARR_STRETCH = 2 };
// The frame's size and its origin in the buffer, centred (the odd pixel of
// the margin right and below): drawing at pixels + y * pitch + x * sizeof(pixel)
// with the buffer's pitch touches nothing outside the frame.
typedef struct ConicarrFramePlacement {
    int x;
    int y;
    ConicarrFrameSize size;
} ConicarrFramePlacement;
CONICARR_API ConicarrFramePlacement conicarrPlaceFrame(int bufferWidth, int bufferHeight, int pixelShape,
                                                       int fit) CONICARR_C_NOEXCEPT;

// The textures: 256 x 256 texels, 32-bit ones holding red in bits 0-7,
// green in 8-15, blue in 16-23 and alpha in 24-31 (RGBA bytes in memory on
// a little-endian machine). The built-in ones, opaque and seamless, as
// <conicarr/tunnel_textures.h> describes them. The functions take a kind
// as an int, whatever size a C compiler gives an enum.
enum ConicarrTextureKind {
    CONICARR_CHECKERBOARD = 0,
    CONICARR_BRICKS = 1,
    CONICARR_RINGS = 2,
    CONICARR_PLASMA = 3,
    CONICARR_XOR_PATTERN = 4
};
#define CONICARR_TEXTURE_KINDS 5

// Fills texels (65,536 of them) with the texture of that kind: 0, or EINVAL, writing
// nothing, for a null texels or a kind outside the list.
CONICARR_API int conicarrMakeTexture(int kind, uint32_t* texels) CONICARR_C_NOEXCEPT;

// "checkerboard", "bricks", "rings", "plasma", "xor"; NULL for a kind
// outside the list.
CONICARR_API const char* conicarrTextureName(int kind) CONICARR_C_NOEXCEPT;

// The kind of that exact name into *kind: 0, or EINVAL, *kind untouched,
// for any other name or a null pointer.
CONICARR_API int conicarrFindTexture(const char* name, int* kind) CONICARR_C_NOEXCEPT;

// A decoded picture, width x height RGBA pixels, rows stride bytes apart,
// made into a texture: texel (column, row) is the pixel at
// x = ((2 * column + 1) * width) / 512,  y = ((2 * row + 1) * height) / 512
// laid over black. 0, or EINVAL, writing nothing, for a null pointer, a
// width or height below 1 or a stride shorter than a row.
CONICARR_API int conicarrTextureFromPixels(const uint8_t* rgba, int width, int height, ptrdiff_t stride,
                                           uint32_t* texels) CONICARR_C_NOEXCEPT;

// The fog's curve into shadeOfDepth (256 entries): 0 at the far end, 255,
// the texel as it is, from depth CONICARR_FOG_CLEAR_DEPTH on. 0, or EINVAL
// for a null pointer.
#define CONICARR_FOG_CLEAR_DEPTH 150
CONICARR_API int conicarrMakeFogShades(uint8_t* shadeOfDepth) CONICARR_C_NOEXCEPT;

// The shade table of conicarrDrawTunnelShaded8 for a picture of 256 colours
// (paletteRgb: 768 bytes, red, green, blue) fogged toward fogRgb (3 bytes):
// entry [depth * 256 + texel] is the palette index nearest the texel's
// colour mixed toward the fog by the fog's curve at that depth, or by
// shadeOfDepth's 256 shades in the ...By form. 0, or EINVAL, writing
// nothing, for a null pointer.
CONICARR_API int conicarrMakeShadeTable(const uint8_t* paletteRgb, const uint8_t* fogRgb,
                                        uint8_t* shades) CONICARR_C_NOEXCEPT;
CONICARR_API int conicarrMakeShadeTableBy(const uint8_t* paletteRgb, const uint8_t* fogRgb, const uint8_t* shadeOfDepth,
                                          uint8_t* shades) CONICARR_C_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
