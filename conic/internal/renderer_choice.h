// The renderer paths this processor supports, for the tests, the
// benchmarks and the renderer check, which compare them; each draws with
// drawFrameWith (renderer/draw_frame.h). Not part of the shipped library.
#pragma once

#include "renderer/draw_frame.h"
#include "renderer/path_registry.h"

namespace conicarr::detail {

// The scalar path first, the fastest last.
struct TunnelPathList {
    const TunnelPath* path[builtPathCount];
    int count;
    const TunnelPath* const* begin() const { return path; }
    const TunnelPath* const* end() const { return path + count; }
};
TunnelPathList supportedTunnelPaths();

}  // namespace conicarr::detail
