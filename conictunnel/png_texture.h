// The user's own PNG as a texture, read with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the PNG at path into 256 x 256 RGBA texels; false with the reason
// (the system's, or libpng's) in failure.
bool readPngTexture(const std::string& path, std::vector<std::uint32_t>& texels, std::string& failure);
