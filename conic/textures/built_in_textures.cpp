// The built-in textures by kind and by name.

#include <conicarr/tunnel_textures.h>

#include <cstring>

#include "textures/texture_patterns.h"

namespace conicarr {

namespace {

// The index is the kind's numeric value, in textureName and findTexture alike, so the order must
// follow the enumerators; a missing entry would be null, which strcmp cannot take.
constexpr const char* names[textureKindCount] = {"checkerboard", "bricks", "rings", "plasma", "xor"};

// An enum can hold a value cast from any integer, so both ends are checked before it indexes
// names.
bool listed(TextureKind kind)
{
    return static_cast<int>(kind) >= 0 && static_cast<int>(kind) < textureKindCount;
}

}  // namespace

bool makeTexture(TextureKind kind, std::uint32_t* texels)
{
    if (texels == nullptr || !listed(kind))
        return false;
    // Made once and shared by all 65,536 texels.
    const detail::SineTurn sine = detail::makeSineTurn();
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column)
            texels[row * 256 + column] = detail::patternTexel(kind, sine, column, row);
    return true;
}

const char* textureName(TextureKind kind)
{
    return listed(kind) ? names[static_cast<int>(kind)] : nullptr;
}

bool findTexture(const char* name, TextureKind& kind)
{
    if (name == nullptr)
        return false;
    for (int i = 0; i < textureKindCount; ++i)
        if (std::strcmp(name, names[i]) == 0) {
            kind = static_cast<TextureKind>(i);
            return true;
        }
    // No exact, case-sensitive match: kind keeps the caller's value.
    return false;
}

}  // namespace conicarr
