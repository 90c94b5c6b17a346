/*
 * Narrows builtPaths to the renderer paths this processor can run.
 */
#include "internal/renderer_choice.h"

namespace conicarr::detail {

TunnelPathList supportedTunnelPaths()
{
    return supportedUnits(builtPaths);
}

}  // namespace conicarr::detail
