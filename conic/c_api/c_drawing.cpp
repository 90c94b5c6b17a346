// The C interface to drawTunnel and placeFrame. The tables are a reference
// to the C++ functions, so a null one is refused here; null buffers, sizes,
// scales, shapes and pitches are the C++ functions' to refuse, their false
// made EINVAL.
#include <conicarr/conicarr_c.h>
#include <conicarr/tunnel_renderer.h>

#include <cerrno>

#include "c_api/c_mirror.h"

using conicarr::ConicTables;
using conicarr::FrameScale;
using conicarr::RowPitch;
using conicarr::detail::asFrameSize;
using conicarr::detail::asShape;
using conicarr::detail::asTables;
using conicarr::detail::asView;
using conicarr::detail::bitCast;
using conicarr::detail::doneOrRefused;

namespace {

// EINVAL when the tables are null; otherwise what the C++ form, given the
// tables, says.
template <typename Draw>
int drawGiven(const ConicarrTables* tables, Draw draw)
{
    // Tested before asTables, which dereferences the pointer to make its reference; draw is not
    // called at all for a null one.
    if (tables == nullptr)
        return EINVAL;
    // The tables are read in place rather than copied, so the caller must not change them while
    // draw runs. draw is called here and not kept, which is what lets the lambdas below capture
    // their parameters by reference.
    return doneOrRefused(draw(asTables(*tables)));
}

}  // namespace

// The pointer types choose the overload: uint32_t texture and pixels lead to the 32-bit
// drawTunnel, uint8_t ones to the 8-bit. Changing a type here changes which function is called.
int conicarrDrawTunnel32(const ConicarrTables* tables, const uint32_t* texture, ConicarrView view, int scale,
                         uint32_t* pixels, ptrdiff_t pitch) noexcept
{
    return drawGiven(tables, [&](const ConicTables& t) {
        // FrameScale in fourth place also tells this overload from the shaped one, which takes a
        // TunnelShape there. The scale is wrapped unchecked, so a bad one comes back as
        // drawTunnel's false.
        return conicarr::drawTunnel(t, texture, asView(view), FrameScale{scale}, pixels, RowPitch{pitch});
    });
}

int conicarrDrawTunnel8(const ConicarrTables* tables, const uint8_t* texture, ConicarrView view, int scale,
                        uint8_t* pixels, ptrdiff_t pitch) noexcept
{
    return drawGiven(tables, [&](const ConicTables& t) {
        return conicarr::drawTunnel(t, texture, asView(view), FrameScale{scale}, pixels, RowPitch{pitch});
    });
}

// The extra pointer between texture and view selects the shaded overload.
int conicarrDrawTunnelShaded8(const ConicarrTables* tables, const uint8_t* texture, const uint8_t* shades,
                              ConicarrView view, int scale, uint8_t* pixels, ptrdiff_t pitch) noexcept
{
    return drawGiven(tables, [&](const ConicTables& t) {
        return conicarr::drawTunnel(t, texture, shades, asView(view), FrameScale{scale}, pixels, RowPitch{pitch});
    });
}

// shadeOfDepth has the type and the place that shades has in the 8-bit form, so only the width of
// texels and pixels tells fogged from shaded.
int conicarrDrawTunnelFogged32(const ConicarrTables* tables, const uint32_t* texture, const uint8_t* shadeOfDepth,
                               ConicarrView view, int scale, uint32_t* pixels, ptrdiff_t pitch) noexcept
{
    return drawGiven(tables, [&](const ConicTables& t) {
        return conicarr::drawTunnel(t, texture, shadeOfDepth, asView(view), FrameScale{scale}, pixels, RowPitch{pitch});
    });
}

// Needs no tables and has no error code to return: the caller gets whatever size frameSizeOf
// gives, and a size drawTunnel refuses shows up as EINVAL only when it is drawn with.
ConicarrFrameSize conicarrFrameSizeOf(ConicarrFrameFactors factors) noexcept
{
    return bitCast<ConicarrFrameSize>(conicarr::frameSizeOf(bitCast<conicarr::FrameFactors>(factors)));
}

// Takes a shape and an explicit frame size where conicarrDrawTunnel32 takes a scale. Both structs
// arrive by value and cross as their bits, which holds only while the asserts in c_mirror.h do.
int conicarrDrawShapedTunnel32(const ConicarrTables* tables, const uint32_t* texture, ConicarrView view,
                               ConicarrShape shape, ConicarrFrameSize size, uint32_t* pixels, ptrdiff_t pitch) noexcept
{
    return drawGiven(tables, [&](const ConicTables& t) {
        return conicarr::drawTunnel(t, texture, asView(view), asShape(shape), asFrameSize(size), pixels,
                                    RowPitch{pitch});
    });
}

int conicarrDrawShapedTunnel8(const ConicarrTables* tables, const uint8_t* texture, ConicarrView view,
                              ConicarrShape shape, ConicarrFrameSize size, uint8_t* pixels, ptrdiff_t pitch) noexcept
{
    return drawGiven(tables, [&](const ConicTables& t) {
        return conicarr::drawTunnel(t, texture, asView(view), asShape(shape), asFrameSize(size), pixels,
                                    RowPitch{pitch});
    });
}

// Arguments keep the C++ order: shades before the view, then shape, then size.
int conicarrDrawShapedTunnelShaded8(const ConicarrTables* tables, const uint8_t* texture, const uint8_t* shades,
                                    ConicarrView view, ConicarrShape shape, ConicarrFrameSize size, uint8_t* pixels,
                                    ptrdiff_t pitch) noexcept
{
    return drawGiven(tables, [&](const ConicTables& t) {
        return conicarr::drawTunnel(t, texture, shades, asView(view), asShape(shape), asFrameSize(size), pixels,
                                    RowPitch{pitch});
    });
}

int conicarrDrawShapedTunnelFogged32(const ConicarrTables* tables, const uint32_t* texture, const uint8_t* shadeOfDepth,
                                     ConicarrView view, ConicarrShape shape, ConicarrFrameSize size, uint32_t* pixels,
                                     ptrdiff_t pitch) noexcept
{
    return drawGiven(tables, [&](const ConicTables& t) {
        return conicarr::drawTunnel(t, texture, shadeOfDepth, asView(view), asShape(shape), asFrameSize(size), pixels,
                                    RowPitch{pitch});
    });
}

// pixelShape and fit are ints because a C compiler may choose the size of an enum. The C++ enums
// have underlying type int, so the casts are defined for any value: 99 reaches placeFrame as 99,
// not clamped or refused here.
ConicarrFramePlacement conicarrPlaceFrame(int bufferWidth, int bufferHeight, int pixelShape, int fit) noexcept
{
    return bitCast<ConicarrFramePlacement>(conicarr::placeFrame(bufferWidth, bufferHeight,
                                                                static_cast<conicarr::PixelShape>(pixelShape),
                                                                static_cast<conicarr::FrameFit>(fit)));
}
