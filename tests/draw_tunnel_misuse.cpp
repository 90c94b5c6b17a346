// The ways of passing drawTunnel a scale and a row pitch that must not
// compile: each MISUSE fails on the call, since the scale and the pitch in
// bytes are types of their own; MISUSE 0, the right call, compiles cleanly
// (with -Wall -Wextra -Wpedantic -Werror at C++17, the headers' level).
// tests/CMakeLists.txt runs the compiler on each.

#include <conicarr/tunnel_renderer.h>

#include <cstdint>

namespace {

conicarr::ConicTables tables;
std::uint32_t texture[conicarr::textureSide * conicarr::textureSide];
std::uint32_t pixels[4 * conicarr::tableCells];

}  // namespace

int main()
{
    const conicarr::TunnelView view;
    [[maybe_unused]] const int scale = 2;
    [[maybe_unused]] const std::ptrdiff_t pitch = 2 * conicarr::screenColumns * 4;
#if MISUSE == 0
    const bool drawn = conicarr::drawTunnel(tables, texture, view, conicarr::FrameScale{scale}, pixels,
                                            conicarr::RowPitch{pitch});
#elif MISUSE == 1
    // The two swapped.
    const bool drawn = conicarr::drawTunnel(tables, texture, view, conicarr::RowPitch{pitch}, pixels,
                                            conicarr::FrameScale{scale});
#elif MISUSE == 2
    // A plain number for the scale.
    const bool drawn = conicarr::drawTunnel(tables, texture, view, scale, pixels, conicarr::RowPitch{pitch});
#elif MISUSE == 3
    // A plain number for the pitch, which could be pixels as well as bytes.
    const bool drawn = conicarr::drawTunnel(tables, texture, view, conicarr::FrameScale{scale}, pixels, pitch);
#elif MISUSE == 4
    // Braces alone name neither.
    const bool drawn = conicarr::drawTunnel(tables, texture, view, {scale}, pixels, {pitch});
#else
#error "MISUSE is 0 to 4"
#endif
    return drawn ? 0 : 1;
}
