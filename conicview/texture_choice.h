// What --texture names: conicview's own texture, one of the library's by
// its name, or a PNG file, told apart by its ending.
#pragma once

#include <conicarr/tunnel_textures.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// conicview's own texture, the default (tunnel_frames.h).
inline constexpr const char* ownTextureName = "sectors";

struct TextureChoice {
    bool own = true;
    bool fromFile = false;
    conicarr::TextureKind kind{};  // neither own nor from a file: the library's
    std::string file;
};

// The names --texture takes, for its help and its refusal:
// "sectors, checkerboard, bricks, rings, plasma, xor".
std::string textureNames();

// A name above, or any value ending in .png (in either case) for a file;
// false for anything else.
bool parseTextureChoice(std::string_view text, TextureChoice& choice);

// The choice's 256 x 256 texels, 0xAABBGGRR; none for conicview's own. On a
// failure, false with the reason, the file's to be named with it.
bool loadTexels(const TextureChoice& choice, std::vector<std::uint32_t>& texels, std::string& reason);
