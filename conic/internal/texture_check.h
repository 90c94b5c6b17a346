// The built-in textures against their pinned CRC-32s, so that every build,
// on every host, is seen to make the same bytes. The gtest and the
// standalone renderer check (which cross builds run under their emulators)
// both call it. Not part of the shipped library.
#pragma once

#include <cstdint>

#include <conicarr/tunnel_textures.h>

namespace conicarr::detail {

// The CRC-32 of each built-in texture's texels, each texel as its four
// bytes from bit 0 up (R, G, B, A), by TextureKind.
inline constexpr std::uint32_t pinnedTextureCrcs[textureKindCount] = {0x389664E4, 0xFF429E65, 0xB61A0CC3, 0x898BFF13,
                                                                      0xDF25CA1F};

std::uint32_t textureCrc(const std::uint32_t* texels);

struct TextureOutcome {
    TextureKind kind;
    std::uint32_t crc;  // of the texture this build makes
    std::uint32_t pinned;
};

// Makes every built-in texture and calls outcome with each; returns how
// many differ from their pinned CRC.
int checkTextureCrcs(void (*outcome)(const TextureOutcome&, void*), void* context);

}  // namespace conicarr::detail
