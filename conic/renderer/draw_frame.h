// A frame drawn with a chosen renderer path in one of drawTunnel's pixel
// forms, as drawTunnel (tunnel_renderer.h) promises and with the same
// refusals: drawTunnel is this with the best path.
#pragma once

#include <cstdint>

#include <conicarr/conic_tables.h>
#include <conicarr/tunnel_renderer.h>
#include "renderer/tunnel_path.h"

namespace conicarr::detail {

template <typename Pixel>
using DrawCells = void (*)(const FrameSource&, const CellRun&, Pixel*);
template <typename Pixel>
using SpreadCells = void (*)(const Pixel*, int, const SpreadPlan&, Pixel*, std::ptrdiff_t, int);
template <typename Pixel>
using DrawRows = void (*)(const FrameSource&, const ShownRow<Pixel>*, int, const SpreadPlan&, std::ptrdiff_t);

// A pixel form: which of a path's functions draw and spread it, and how
// many shades it reads. Its texels are of its pixels' size.
template <typename Pixel>
struct PixelForm {
    const char* name;
    DrawCells<Pixel> TunnelPath::*draw;
    SpreadCells<Pixel> TunnelPath::*spread;
    int shades;                         // none, 256 (one a depth, the fog) or 256 x 256 (a texel's shade at each depth)
    DrawRows<Pixel> TunnelPath::*rows;  // where a path may draw it straight into the frame, or null
};
extern const PixelForm<std::uint32_t> texels32Form;  // 32-bit texels
extern const PixelForm<std::uint8_t> texels8Form;    // 8-bit texels
extern const PixelForm<std::uint8_t> shaded8Form;    // 8-bit texels shaded by depth
extern const PixelForm<std::uint32_t> fogged32Form;  // 32-bit texels fogged by depth

// shades is null in the forms that read none.
template <typename Pixel>
bool drawFrameWith(const TunnelPath& path, const PixelForm<Pixel>& form, const ConicTables& tables,
                   const Pixel* texture, const std::uint8_t* shades, const TunnelView& view, const TunnelShape& shape,
                   FrameSize size, Pixel* pixels, RowPitch pitch);

// The square frame of a whole scale, unshaped.
template <typename Pixel>
bool drawFrameWith(const TunnelPath& path, const PixelForm<Pixel>& form, const ConicTables& tables,
                   const Pixel* texture, const std::uint8_t* shades, const TunnelView& view, FrameScale scale,
                   Pixel* pixels, RowPitch pitch)
{
    return drawFrameWith(path, form, tables, texture, shades, view, TunnelShape{},
                         frameSizeOf(FrameFactors{scale.factor, scale.factor}), pixels, pitch);
}

}  // namespace conicarr::detail
