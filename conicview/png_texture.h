// A PNG file made into a 256 x 256 texture: decoded to RGBA by libpng's
// simplified API (any PNG: grey, palette, 16-bit, with or without alpha),
// then sampled by the library's textureFromPixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The largest picture taken, in pixels (4096 x 4096 of them decode into 64 MiB).
inline constexpr long long largestTexturePicture = 4096LL * 4096LL;

// Fills texels with 65536 texels; false, with the system's reason for a
// file it cannot read or libpng's for one that is no PNG, when it cannot.
bool readPngTexture(const std::string& file, std::vector<std::uint32_t>& texels, std::string& reason);
