/*
 * Draws a fixed list of frames twice, once with the scalar path and once with the path under test,
 * and compares the two buffers whole. The tables, textures and shades are pseudo-random, made once
 * and shared by all the drawing, so a difference can only come from the path. For each path and
 * pixel form, compare runs through the frames and keeps the details of the first that differs;
 * checkEverySupportedPath hands those records to the caller's callback and counts the failing
 * ones.
 */
#include "internal/renderer_check.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace conicarr::detail {

namespace {

// Bytes with no pattern a row-or-column mix-up would survive.
struct Scramble {
    std::uint32_t state;
    std::uint32_t next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        state = state * 1664525u + 1013904223u;
        // Drops the low eight bits, the least random: with an odd multiplier and an odd increment,
        // bit 0 of the state merely alternates. What is left is a 24-bit value.
        return state >> 8;
    }
};

struct Inputs {
    ConicTables tables;
    std::vector<std::uint32_t> texture32;
    std::vector<std::uint8_t> texture8, shades, shadeOfDepth;
};

// Made on the first call and kept for the rest of the run. The seed is fixed, so a failing frame
// can be drawn again from the same bytes; changing the order of the fills below changes the
// inputs.
const Inputs& inputs()
{
    static const Inputs made = [] {
        Inputs in{};
        Scramble random{2024};
        for (std::size_t i = 0; i < tableCells; ++i) {
            in.tables.angle[i] = static_cast<std::uint8_t>(random.next());
            in.tables.depth[i] = static_cast<std::uint8_t>(random.next());
        }
        in.texture32.resize(textureSide * textureSide);
        in.texture8.resize(textureSide * textureSide);
        in.shades.resize(256 * 256);
        in.shadeOfDepth.resize(256);
        // One draw reaches only bits 0 to 23, so a second, shifted up, fills the top byte.
        for (std::uint32_t& texel : in.texture32)
            texel = random.next() ^ (random.next() << 24);
        for (std::uint8_t& texel : in.texture8)
            texel = static_cast<std::uint8_t>(random.next());
        for (std::uint8_t& shade : in.shades)
            shade = static_cast<std::uint8_t>(random.next());
        for (std::uint8_t& shade : in.shadeOfDepth)
            shade = static_cast<std::uint8_t>(random.next());
        return in;
    }();
    return made;
}

// The int limits and the negative values make a path that wraps or divides differently from the
// scalar one show it.
const TunnelView views[] = {{0, 0, 1},
                            {37, 5, 1},
                            {-1, -1, 3},
                            {INT_MAX, INT_MIN, 8},
                            {-300, 1000, 4},
                            {255, -4097, 255},
                            {INT_MIN, INT_MAX, 257},
                            {12345, -678, -3}};

// One drawing to compare; padding is in pixels and becomes part of the byte pitch in drawn.
struct Frame {
    TunnelView view;
    TunnelShape shape;
    FrameSize size;
    std::ptrdiff_t padding;
};

const TunnelShape shapes[] = {{1, 0}, {3, -1}, {16, INT_MAX}, {2, 5}, {1, INT_MIN}, {7, 300}};

// Square whole factors 1 to 9, each with two views, shapes and paddings,
// then the largest the spread patterns cover and the first past them; then
// column and row factors apart, and stretched sizes wider, narrower and odd.
std::vector<Frame> frames()
{
    std::vector<Frame> list;
    int v = 0;
    // Views and shapes advance together, each wrapping at its own length. With 8 views and 6
    // shapes a pairing comes back after 24 frames: frame 20 takes view 4 and shape 2, and frame 24
    // takes view 0 and shape 0 again. Inserting a frame therefore changes the view and shape of
    // those after it.
    const auto add = [&](FrameSize size, std::ptrdiff_t padding) {
        list.push_back(Frame{views[v % (sizeof views / sizeof views[0])],
                             shapes[v % (sizeof shapes / sizeof shapes[0])], size, padding});
        ++v;
    };
    // The second padding runs from 3 to 7: scale 1 gives 4, scale 5 gives 3. With padding 0 the
    // rows touch, so a write past a row's end lands in the next row.
    for (int scale = 1; scale <= 9; ++scale)
        for (std::ptrdiff_t padding : {0, 3 + scale % 5})
            add(frameSizeOf(FrameFactors{scale, scale}), padding);
    for (int scale : {spreadPatternScales, spreadPatternScales + 1})
        add(frameSizeOf(FrameFactors{scale, scale}), 1);
    for (FrameFactors factors : {FrameFactors{5, 6}, FrameFactors{1, 3}, FrameFactors{4, 1}, FrameFactors{17, 2}})
        add(frameSizeOf(factors), 2);
    for (FrameSize size : {FrameSize{1920, 1080}, FrameSize{1280, 720}, FrameSize{333, 211}, FrameSize{100, 50},
                           FrameSize{1, 1}, FrameSize{641, 7}})
        add(size, 3);
    return list;
}

// The frame drawn by path into a buffer of sentinels with a row to spare.
template <typename Pixel, typename Draw>
std::vector<Pixel> drawn(const Frame& f, Draw draw)
{
    const std::ptrdiff_t stride = f.size.width + f.padding;
    // The spare row and the padding start as the same sentinels in both buffers, so a stray write
    // there by one path alone shows as a difference, unless it happens to write the sentinel
    // value.
    std::vector<Pixel> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(f.size.height + 1),
                              static_cast<Pixel>(0xA5A5A5A5u));
    // The stride counts pixels but the pitch counts bytes: 100 pixels with padding 3 make 103
    // bytes in an 8-bit form and 412 in a 32-bit one.
    draw(f, pixels.data(), RowPitch{stride * static_cast<std::ptrdiff_t>(sizeof(Pixel))});
    return pixels;
}

// The callable takes the path as an argument, so the same drawing code, with the same inputs,
// serves both the scalar path and the one under test.
template <typename Pixel, typename Draw>
PathOutcome compare(const TunnelPath& path, const char* form, Draw draw)
{
    PathOutcome outcome{&path, form, 0, 0, 0, 0, 0, 0, 0, FrameSize{0, 0}, 0, -1, -1};
    for (const Frame& f : frames()) {
        ++outcome.frames;
        const std::vector<Pixel> want = drawn<Pixel>(f, [&](const Frame& g, Pixel* p, RowPitch pitch) {
            draw(scalarPath, g, p, pitch);
        });
        const std::vector<Pixel> got = drawn<Pixel>(f, [&](const Frame& g, Pixel* p, RowPitch pitch) {
            draw(path, g, p, pitch);
        });
        if (got == want)
            continue;
        // Later differing frames are only counted; the details stay those of the first.
        if (outcome.differing++ > 0)
            continue;
        const std::ptrdiff_t stride = f.size.width + f.padding;
        std::size_t i = 0;
        // Needs no bound, as the buffers have equal sizes and are known to differ.
        while (got[i] == want[i])
            ++i;
        outcome.turn = f.view.turn;
        outcome.move = f.view.move;
        outcome.rowsPerDepth = f.view.rowsPerDepth;
        outcome.repeats = f.shape.repeats;
        outcome.twist = f.shape.twist;
        outcome.size = f.size;
        outcome.padding = f.padding;
        // The position is in the whole buffer, so x can lie in the padding and y can be the spare
        // row. In a 100 by 50 frame with padding 3, index 410 is x 101, y 3, just past the end of
        // row 3.
        outcome.x = static_cast<int>(static_cast<std::ptrdiff_t>(i) % stride);
        outcome.y = static_cast<int>(static_cast<std::ptrdiff_t>(i) / stride);
    }
    return outcome;
}

}  // namespace

int checkEverySupportedPath(void (*outcome)(const PathOutcome&, void*), void* context)
{
    const Inputs& in = inputs();
    int failing = 0;
    for (const TunnelPath* path : supportedTunnelPaths()) {
        // The scalar path is the reference, and comparing it with itself would prove nothing.
        if (path == &scalarPath)
            continue;
        // The two plain forms take no shade table and pass null; the shaded form takes the 256 by
        // 256 one and the fogged form the one of 256 entries.
        const PathOutcome outcomes[] = {
            compare<std::uint32_t>(*path, "32-bit",
                                   [&](const TunnelPath& p, const Frame& f, std::uint32_t* pixels, RowPitch pitch) {
                                       drawFrameWith(p, texels32Form, in.tables, in.texture32.data(), nullptr, f.view,
                                                     f.shape, f.size, pixels, pitch);
                                   }),
            compare<std::uint8_t>(*path, "8-bit",
                                  [&](const TunnelPath& p, const Frame& f, std::uint8_t* pixels, RowPitch pitch) {
                                      drawFrameWith(p, texels8Form, in.tables, in.texture8.data(), nullptr, f.view,
                                                    f.shape, f.size, pixels, pitch);
                                  }),
            compare<std::uint8_t>(*path, "shaded 8-bit",
                                  [&](const TunnelPath& p, const Frame& f, std::uint8_t* pixels, RowPitch pitch) {
                                      drawFrameWith(p, shaded8Form, in.tables, in.texture8.data(), in.shades.data(),
                                                    f.view, f.shape, f.size, pixels, pitch);
                                  }),
            compare<std::uint32_t>(*path, "fogged 32-bit",
                                   [&](const TunnelPath& p, const Frame& f, std::uint32_t* pixels, RowPitch pitch) {
                                       drawFrameWith(p, fogged32Form, in.tables, in.texture32.data(),
                                                     in.shadeOfDepth.data(), f.view, f.shape, f.size, pixels, pitch);
                                   }),
        };
        for (const PathOutcome& o : outcomes) {
            // Counts a path and form once however many frames differ, so a path wrong in two forms
            // adds 2.
            failing += o.differing > 0;
            outcome(o, context);
        }
    }
    return failing;
}

}  // namespace conicarr::detail
