/*
 * Filters builtPaths by asking each path's supported() at run time, keeping the registry's order.
 */
#include "internal/renderer_choice.h"

namespace conicarr::detail {

TunnelPathList supportedTunnelPaths()
{
    TunnelPathList list{{}, 0};
    for (const TunnelPath* path : builtPaths)
        if (path->supported())
            list.path[list.count++] = path;
    return list;
}

}  // namespace conicarr::detail
