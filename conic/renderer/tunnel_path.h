// A renderer path: one way of drawing the cells of a cell row into pixels,
// and of spreading them over the pixels each cell covers at a scale above 1.
// drawFrameWith (draw_frame.h) does the rest, the same for every path. A
// new path is a file of its own and a line in path_registry.{h,cpp}; a
// vector one writes its operations and takes the rest from vector_path.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace conicarr::detail {

// What every cell of a frame reads, set once a frame. Only the low 8 bits
// of turn, move, rowsPerDepth and twist count.
struct FrameSource {
    const void* texture;          // 256 x 256 texels of 8 or 32 bits
    const std::uint8_t* shades;   // the shaded form's 256 x 256 shades, the fogged form's 256
    unsigned turn;                // added to every angle
    unsigned move;                // added to every depth row
    unsigned rowsPerDepth;        // texture rows per unit of depth
    unsigned repeats;             // the texture's times around the tunnel, multiplying every angle
    unsigned twist;               // texture columns added per unit of depth
    bool shaped;                  // whether repeats is other than 1 or twist other than 0
    std::uint32_t rowStart[256];  // by depth: where its texture row starts, ((depth * rowsPerDepth + move) & 255) * 256
    std::uint32_t columnStart[256];  // by depth: turn + depth * twist, added to the angle times repeats
    std::uint32_t shadePair[256];    // the fogged form's: by depth, its shade in both 16-bit halves
};

// A run of cells of one row of the tables, count a multiple of 16. Above
// scale 1 the frame is drawn cellRun cells at a time, the next cell row's
// run drawn before this one's is spread: runs of 64 cells beat runs of 16
// and whole rows (bench/draw_tunnel_bench.cpp measures it).
struct CellRun {
    const std::uint8_t* angle;
    const std::uint8_t* depth;
    int count;
};
inline constexpr int cellRun = 64;

// How the pixels of a pixel row come from the cells at a scale of 2 to
// spreadPatternScales, a period of cells at a time: a period of 16 bytes of
// cells (16 of 8 bits, 4 of 32) makes scale chunks of 16 bytes of pixels,
// chunk j's byte b being byte pick[j][b] of the period; for eight 32-bit
// pixels at a time, a period of 8 cells makes scale vectors, lane k of
// vector j taking cell lane[j][k] of the period.
inline constexpr int spreadPatternScales = 16;
struct SpreadPlan {
    int scale;
    alignas(16) std::uint8_t pick[spreadPatternScales][16];
    alignas(32) std::uint32_t lane[spreadPatternScales][8];
};

// A cell row as a path draws it straight into the frame: its cells (a
// whole row of them), the first of the pixel rows that show it, and how many
// rows do.
template <typename Pixel>
struct ShownRow {
    CellRun cells;
    Pixel* pixels;
    int rows;
};

// Every function draws or spreads a whole run. The pixel forms are those of
// drawTunnel (tunnel_renderer.h): 32-bit texels, 8-bit ones, 8-bit ones
// shaded by depth, and 32-bit ones fogged by depth.
struct TunnelPath {
    const char* name;
    bool (*supported)();  // whether this processor has what the path needs
    void (*texels32)(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels);
    void (*texels8)(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels);
    void (*shaded8)(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels);
    void (*fogged32)(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels);
    // The count cells' pixels, each plan.scale times across, into rows rows
    // stride pixels apart.
    void (*spread32)(const std::uint32_t* cells, int count, const SpreadPlan& plan, std::uint32_t* pixels,
                     std::ptrdiff_t stride, int rows);
    void (*spread8)(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                    std::ptrdiff_t stride, int rows);
    // Null, or at a column factor from 1 to shownRowScales the count (1 or
    // 2) cell rows' 32-bit texels, each vector of them spread over its
    // pixels from the register it was fetched into, the rows a vector of
    // cells apart: the texture lines one row reads are then still cached
    // for the other (bench/draw_tunnel_bench.cpp measures it).
    void (*texelRows32)(const FrameSource& source, const ShownRow<std::uint32_t>* rows, int count,
                        const SpreadPlan& plan, std::ptrdiff_t stride);
};
inline constexpr int shownRowScales = 4;

// The supported of a path every processor of its target runs.
inline bool supportedEverywhere()
{
    return true;
}

}  // namespace conicarr::detail
