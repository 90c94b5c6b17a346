// drawTunnel: each pixel the texel its cell's angle and depth name, the
// texture row of a depth looked up once a frame, not computed a pixel. The
// frame is drawn a cell row at a time by the fastest renderer path the
// processor supports (path_registry.h); at a scale above 1 a cell row is
// drawn once and spread over the scale pixel rows it covers, each cell
// repeated across from a plan made once a frame (draw_frame.cpp). Every
// path draws the same pixels, bit for bit, as the scalar path, which is the
// rule of each form as the header states it.
#include <conicarr/tunnel_renderer.h>

#include "renderer/draw_frame.h"
#include "renderer/path_registry.h"

namespace conicarr {

using namespace detail;

bool drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const TunnelView& view, FrameScale scale,
                std::uint32_t* pixels, RowPitch pitch)
{
    return drawFrameWith(bestTunnelPath(), texels32Form, tables, texture, nullptr, view, scale, pixels, pitch);
}

bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const TunnelView& view, FrameScale scale,
                std::uint8_t* pixels, RowPitch pitch)
{
    return drawFrameWith(bestTunnelPath(), texels8Form, tables, texture, nullptr, view, scale, pixels, pitch);
}

bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const std::uint8_t* shades,
                const TunnelView& view, FrameScale scale, std::uint8_t* pixels, RowPitch pitch)
{
    return drawFrameWith(bestTunnelPath(), shaded8Form, tables, texture, shades, view, scale, pixels, pitch);
}

bool drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const std::uint8_t* shadeOfDepth,
                const TunnelView& view, FrameScale scale, std::uint32_t* pixels, RowPitch pitch)
{
    return drawFrameWith(bestTunnelPath(), fogged32Form, tables, texture, shadeOfDepth, view, scale, pixels, pitch);
}

bool drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const TunnelView& view,
                const TunnelShape& shape, FrameSize size, std::uint32_t* pixels, RowPitch pitch)
{
    return drawFrameWith(bestTunnelPath(), texels32Form, tables, texture, nullptr, view, shape, size, pixels, pitch);
}

bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const TunnelView& view,
                const TunnelShape& shape, FrameSize size, std::uint8_t* pixels, RowPitch pitch)
{
    return drawFrameWith(bestTunnelPath(), texels8Form, tables, texture, nullptr, view, shape, size, pixels, pitch);
}

bool drawTunnel(const ConicTables& tables, const std::uint8_t* texture, const std::uint8_t* shades,
                const TunnelView& view, const TunnelShape& shape, FrameSize size, std::uint8_t* pixels, RowPitch pitch)
{
    return drawFrameWith(bestTunnelPath(), shaded8Form, tables, texture, shades, view, shape, size, pixels, pitch);
}

bool drawTunnel(const ConicTables& tables, const std::uint32_t* texture, const std::uint8_t* shadeOfDepth,
                const TunnelView& view, const TunnelShape& shape, FrameSize size, std::uint32_t* pixels, RowPitch pitch)
{
    return drawFrameWith(bestTunnelPath(), fogged32Form, tables, texture, shadeOfDepth, view, shape, size, pixels,
                         pitch);
}

}  // namespace conicarr
