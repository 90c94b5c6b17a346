// The C interface to drawTunnel. The tables are a reference to the C++
// functions and the buffers are read without a check, so every pointer is
// refused here when null; the sizes, scales and pitches are the C++
// functions' to refuse, their false made EINVAL.
#include <conicarr/conicarr_c.h>
#include <conicarr/tunnel_renderer.h>

#include <cerrno>

#include "c_api/c_mirror.h"

using conicarr::detail::doneOrRefused;

using conicarr::FrameScale;
using conicarr::RowPitch;
using conicarr::detail::asTables;
using conicarr::detail::asView;

int conicarrDrawTunnel32(const ConicarrTables* tables, const uint32_t* texture, ConicarrView view, int scale,
                         uint32_t* pixels, ptrdiff_t pitch) noexcept
{
    if (tables == nullptr || texture == nullptr || pixels == nullptr)
        return EINVAL;
    return doneOrRefused(
        conicarr::drawTunnel(asTables(*tables), texture, asView(view), FrameScale{scale}, pixels, RowPitch{pitch}));
}

int conicarrDrawTunnel8(const ConicarrTables* tables, const uint8_t* texture, ConicarrView view, int scale,
                        uint8_t* pixels, ptrdiff_t pitch) noexcept
{
    if (tables == nullptr || texture == nullptr || pixels == nullptr)
        return EINVAL;
    return doneOrRefused(
        conicarr::drawTunnel(asTables(*tables), texture, asView(view), FrameScale{scale}, pixels, RowPitch{pitch}));
}

int conicarrDrawTunnelShaded8(const ConicarrTables* tables, const uint8_t* texture, const uint8_t* shades,
                              ConicarrView view, int scale, uint8_t* pixels, ptrdiff_t pitch) noexcept
{
    if (tables == nullptr || texture == nullptr || shades == nullptr || pixels == nullptr)
        return EINVAL;
    return doneOrRefused(conicarr::drawTunnel(asTables(*tables), texture, shades, asView(view), FrameScale{scale},
                                              pixels, RowPitch{pitch}));
}

int conicarrDrawTunnelFogged32(const ConicarrTables* tables, const uint32_t* texture, const uint8_t* shadeOfDepth,
                               ConicarrView view, int scale, uint32_t* pixels, ptrdiff_t pitch) noexcept
{
    if (tables == nullptr || texture == nullptr || shadeOfDepth == nullptr || pixels == nullptr)
        return EINVAL;
    return doneOrRefused(conicarr::drawTunnel(asTables(*tables), texture, shadeOfDepth, asView(view), FrameScale{scale},
                                              pixels, RowPitch{pitch}));
}
