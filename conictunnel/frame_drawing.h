// One frame of the flight, as the window shows it and a PNG keeps it.
#pragma once

#include <cstdint>
#include <vector>

#include <conicarr/conic_tables.h>
#include <conicarr/tunnel_renderer.h>

struct Scene {
    const conicarr::ConicTables* tables;
    const std::uint32_t* texture;      // 256 x 256 RGBA texels
    const std::uint8_t* shadeOfDepth;  // the fog's shades; null: no fog
    conicarr::TunnelView view;
    conicarr::TunnelShape shape;
};

// drawTunnel's frame of the scene, 0xAABBGGRR pixels, the pitch in bytes.
bool drawScene(const Scene& scene, conicarr::FrameSize size, std::uint32_t* pixels, conicarr::RowPitch pitch);
