// A frame drawn with a chosen renderer path, in each of drawTunnel's pixel
// forms, as drawTunnel (tunnel_renderer.h) promises and with the same
// refusals: drawTunnel is these with the best path.
#pragma once

#include <cstdint>

#include <conicarr/conic_tables.h>
#include <conicarr/tunnel_renderer.h>
#include "renderer/tunnel_path.h"

namespace conicarr::detail {

bool drawFrameWith(const TunnelPath& path, const ConicTables& tables, const std::uint32_t* texture,
                   const TunnelView& view, FrameScale scale, std::uint32_t* pixels, RowPitch pitch);
bool drawFrameWith(const TunnelPath& path, const ConicTables& tables, const std::uint8_t* texture,
                   const TunnelView& view, FrameScale scale, std::uint8_t* pixels, RowPitch pitch);
bool drawFrameWith(const TunnelPath& path, const ConicTables& tables, const std::uint8_t* texture,
                   const std::uint8_t* shades, const TunnelView& view, FrameScale scale, std::uint8_t* pixels,
                   RowPitch pitch);
bool drawFrameWith(const TunnelPath& path, const ConicTables& tables, const std::uint32_t* texture,
                   const std::uint8_t* shadeOfDepth, const TunnelView& view, FrameScale scale, std::uint32_t* pixels,
                   RowPitch pitch);

}  // namespace conicarr::detail
