// The frame as a PNG file, whole or not at all, under the first free name
// conictunnel-NNNN.png in a directory.
#pragma once

#include <filesystem>
#include <string>

#include "frame_drawing.h"

// Draws the scene at size and writes it; returns the path written, or
// empty with "name: reason" in failure.
std::filesystem::path saveFramePng(const Scene& scene, conicarr::FrameSize size, const std::filesystem::path& dir,
                                   std::string& failure);
