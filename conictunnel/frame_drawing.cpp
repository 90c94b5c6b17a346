/*
 * Hands a scene to drawTunnel, through the overload that takes shades when shadeOfDepth is set and
 * through the plain one when it is null.
 */
#include "frame_drawing.h"

bool drawScene(const Scene& scene, conicarr::FrameSize size, std::uint32_t* pixels, conicarr::RowPitch pitch)
{
    if (scene.shadeOfDepth != nullptr)
        return conicarr::drawTunnel(*scene.tables, scene.texture, scene.shadeOfDepth, scene.view, scene.shape, size,
                                    pixels, pitch);
    return conicarr::drawTunnel(*scene.tables, scene.texture, scene.view, scene.shape, size, pixels, pitch);
}
