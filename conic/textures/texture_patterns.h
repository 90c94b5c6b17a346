// The built-in textures as patterns over every column and row, not only
// 0 to 255, so that the tests can see each one repeat every 256 texels:
// makeTexture samples 0 to 255 of them. A pattern with a sine takes a
// table of the library's own sine over the turn (sineTurn), made once per
// texture, so the bytes hang on no C library.
#pragma once

#include <cstdint>

#include <conicarr/tunnel_textures.h>

namespace conicarr::detail {

// The sine of i / 256 of a turn, for i from 0 to 255.
struct SineTurn {
    double of[256];
};
SineTurn makeSineTurn();

// 0xAABBGGRR, opaque, from three channels 0 to 255.
inline constexpr std::uint32_t opaqueTexel(int red, int green, int blue)
{
    return 0xFF000000u | static_cast<std::uint32_t>(blue) << 16 | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(red);
}

// The texel of the pattern at any column and row; kind is one of the list.
std::uint32_t patternTexel(TextureKind kind, const SineTurn& sine, int column, int row);

}  // namespace conicarr::detail
