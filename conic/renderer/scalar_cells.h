// The scalar path's functions (tunnel_path.h), for the vector paths to take
// where they would gain nothing, and for any scale: the vector spreads
// cover scales up to spreadPatternScales.
#pragma once

#include "renderer/tunnel_path.h"

namespace conicarr::detail {

void scalarTexels32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels);
void scalarTexels8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels);
void scalarShaded8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels);
void scalarFogged32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels);
void scalarSpread32(const std::uint32_t* cells, int count, const SpreadPlan& plan, std::uint32_t* pixels,
                    std::ptrdiff_t stride, int rows);
void scalarSpread8(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                   std::ptrdiff_t stride, int rows);

}  // namespace conicarr::detail
