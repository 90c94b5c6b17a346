// The AVX2 path's functions (tunnel_path.h) that the AVX-512 path takes as
// they are: its own are only the 32-bit texels drawn straight into the
// frame.
#pragma once

#include "renderer/path_registry.h"

#if CONIC_RENDERS_AVX2

namespace conicarr::detail {

void avx2Fogged32(const FrameSource& source, const CellRun& cells, std::uint32_t* pixels);
void avx2Spread32(const std::uint32_t* cells, int count, const SpreadPlan& plan, std::uint32_t* pixels,
                  std::ptrdiff_t stride, int rows);

}  // namespace conicarr::detail

#endif
