// The SSE4.1 path's functions (tunnel_path.h) that the AVX2 path takes as
// they are: with no gathers that gain, its 256-bit vectors earn nothing in
// these forms (bench/draw_tunnel_bench.cpp times both).
#pragma once

#include "renderer/path_registry.h"

#if CONIC_RENDERS_SSE41

namespace conicarr::detail {

void sse41Texels32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels);
void sse41Texels8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels);
void sse41Shaded8(const FrameSource& source, const CellRun& cells, std::uint8_t* pixels);
void sse41Spread8(const std::uint8_t* cells, int count, const SpreadPlan& plan, std::uint8_t* pixels,
                  std::ptrdiff_t stride, int rows);

}  // namespace conicarr::detail

#endif
