// The renderer check with nothing but the library and its internals, so
// that a cross build runs it too, under its emulator: every renderer path
// this processor supports against the scalar path, in every pixel form.
// Status 0 when every path draws the scalar path's frames.

#include <cstdio>

#include "internal/renderer_check.h"

using namespace conicarr::detail;

namespace {

void print(const PathOutcome& o, void*)
{
    if (o.differing == 0)
        std::printf("renderer path %s, %s: %d frames equal to the scalar path's, scales 1 to 9, %d and %d\n",
                    o.path->name, o.form, o.frames, checkedScales - 1, checkedScales);
    else
        std::printf(
            "renderer path %s, %s: %d of %d frames differ, the first at turn %d, move %d, rowsPerDepth %d, "
            "scale %d, padding %td, from pixel (%d, %d)\n",
            o.path->name, o.form, o.differing, o.frames, o.turn, o.move, o.rowsPerDepth, o.scale, o.padding, o.x, o.y);
}

}  // namespace

int main()
{
    int paths = 0;
    for (const TunnelPath* path : supportedTunnelPaths())
        paths += path != &scalarPath;
    if (paths == 0)
        std::printf("renderer paths: only the scalar one on this processor, nothing to compare\n");
    return checkEverySupportedPath(print, nullptr) == 0 ? 0 : 1;
}
