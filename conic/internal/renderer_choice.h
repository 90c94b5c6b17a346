// The renderer paths this processor supports, for the tests, the
// benchmarks and the renderer check, which compare them; each draws with
// drawFrameWith (renderer/draw_frame.h). Not part of the shipped library.
#pragma once

#include "renderer/draw_frame.h"
#include "renderer/path_registry.h"
#include "unit_choice.h"

namespace conicarr::detail {

// The scalar path first, the fastest last.
using TunnelPathList = SupportedUnits<TunnelPath, builtPathCount>;
TunnelPathList supportedTunnelPaths();

}  // namespace conicarr::detail
