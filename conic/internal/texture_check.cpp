/*
 * Makes each built-in texture in turn, takes the CRC of its texels and reports it beside the
 * pinned value.
 */
#include "internal/texture_check.h"

#include "internal/defining_crcs.h"

namespace conicarr::detail {

std::uint32_t textureCrc(const std::uint32_t* texels)
{
    // Static, as 256 KiB is much for a stack; calls must not overlap.
    static std::uint8_t bytes[256 * 256 * 4];
    for (int i = 0; i < 256 * 256; ++i)
        for (int byte = 0; byte < 4; ++byte)
            bytes[4 * i + byte] = static_cast<std::uint8_t>(texels[i] >> (8 * byte));
    return crc32Of(bytes, sizeof bytes);
}

int checkTextureCrcs(void (*outcome)(const TextureOutcome&, void*), void* context)
{
    static std::uint32_t texels[256 * 256];
    int differing = 0;
    for (int i = 0; i < textureKindCount; ++i) {
        const auto kind = static_cast<TextureKind>(i);
        // A texture that cannot be made reports 0, which equals no pinned value and so counts as
        // differing.
        const std::uint32_t crc = makeTexture(kind, texels) ? textureCrc(texels) : 0;
        differing += crc != pinnedTextureCrcs[i];
        outcome(TextureOutcome{kind, crc, pinnedTextureCrcs[i]}, context);
    }
    return differing;
}

}  // namespace conicarr::detail
