// The renderer check with nothing but the library and its internals, so
// that a cross build runs it too, under its emulator: every renderer path
// this processor supports against the scalar path, in every pixel form,
// and the built-in textures against their pinned CRCs. Status 0 when every
// path draws the scalar path's frames and every texture has its CRC.

#include <cstdio>
#include <cstring>

#include "internal/renderer_check.h"
#include "internal/texture_check.h"
#include "unit_report.h"
#include "vector_units.h"

using namespace conicarr::detail;

namespace {

void print(const PathOutcome& o, void*)
{
    if (o.differing == 0)
        std::printf(
            "renderer path %s, %s: %d frames equal to the scalar path's, square scales 1 to 9, %d and %d, "
            "factors apart and stretched sizes\n",
            o.path->name, o.form, o.frames, checkedScales - 1, checkedScales);
    else
        std::printf(
            "renderer path %s, %s: %d of %d frames differ, the first at turn %d, move %d, rowsPerDepth %d, "
            "repeats %d, twist %d, %d x %d, padding %td, from pixel (%d, %d)\n",
            o.path->name, o.form, o.differing, o.frames, o.turn, o.move, o.rowsPerDepth, o.repeats, o.twist,
            o.size.width, o.size.height, o.padding, o.x, o.y);
}

void printTexture(const TextureOutcome& o, void*)
{
    if (o.crc == o.pinned)
        std::printf("texture %s: CRC-32 0x%08X, as pinned\n", conicarr::textureName(o.kind), o.crc);
    else
        std::printf("texture %s: CRC-32 0x%08X, not the pinned 0x%08X\n", conicarr::textureName(o.kind), o.crc,
                    o.pinned);
}

// The path every processor of the target runs, where the build has its
// unit: it must be among those the check compares, not left out unseen.
// Named, and asked of the sweep's units, so that a renderer left without
// its path (CONIC_RENDERS_* at 0) still fails here.
#if CONIC_BUILDS_NEON
constexpr const char* alwaysThere = "neon";
#elif CONIC_BUILDS_WASM_SIMD
constexpr const char* alwaysThere = "simd128";
#else
constexpr const char* alwaysThere = "";  // none
#endif

}  // namespace

int main()
{
    int paths = 0;
    bool hasAlwaysThere = alwaysThere[0] == 0;
    const TunnelPathList supported = supportedTunnelPaths();
    for (int i = 0; i < supported.count; ++i) {
        const TunnelPath* path = supported.unit[i];
        paths += path != &scalarPath;
        hasAlwaysThere = hasAlwaysThere || std::strcmp(path->name, alwaysThere) == 0;
    }
    if (!hasAlwaysThere) {
        std::printf("renderer path %s: this build's target always runs it, but it is not among the paths\n",
                    alwaysThere);
        return 1;
    }
    if (paths == 0)
        std::printf("renderer paths: only the scalar one on this processor, nothing to compare\n");
    const int pathsDiffering = checkEverySupportedPath(print, nullptr);
    const int texturesDiffering = checkTextureCrcs(printTexture, nullptr);
    reportUnits("renderer path", builtPaths);
    return pathsDiffering == 0 && texturesDiffering == 0 ? 0 : 1;
}
