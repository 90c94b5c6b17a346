// The C interface to the textures and shades: the C++ functions, which
// refuse null pointers and bad sizes themselves, their false made EINVAL.
#include <conicarr/conicarr_c.h>
#include <conicarr/tunnel_textures.h>

#include <cerrno>

#include "c_api/c_mirror.h"

using conicarr::detail::doneOrRefused;

namespace {

// No range check: an int that names no kind passes through unchanged, for the C++ function to deal
// with.
conicarr::TextureKind asKind(int kind)
{
    return static_cast<conicarr::TextureKind>(kind);
}

}  // namespace

int conicarrMakeTexture(int kind, uint32_t* texels) noexcept
{
    return doneOrRefused(conicarr::makeTexture(asKind(kind), texels));
}

// The one function here without a status: the pointer is handed on just as textureName returns it.
const char* conicarrTextureName(int kind) noexcept
{
    return conicarr::textureName(asKind(kind));
}

int conicarrFindTexture(const char* name, int* kind) noexcept
{
    conicarr::TextureKind found{};
    // kind is tested first, so a null one ends the call before the search. The result goes to a
    // local, leaving the caller's *kind untouched when the name is not found.
    if (kind == nullptr || !conicarr::findTexture(name, found))
        return EINVAL;
    *kind = static_cast<int>(found);
    return 0;
}

int conicarrTextureFromPixels(const uint8_t* rgba, int width, int height, ptrdiff_t stride, uint32_t* texels) noexcept
{
    return doneOrRefused(conicarr::textureFromPixels(rgba, width, height, stride, texels));
}

int conicarrMakeFogShades(uint8_t* shadeOfDepth) noexcept
{
    return doneOrRefused(conicarr::makeFogShades(shadeOfDepth));
}

int conicarrMakeShadeTable(const uint8_t* paletteRgb, const uint8_t* fogRgb, uint8_t* shades) noexcept
{
    return doneOrRefused(conicarr::makeShadeTable(paletteRgb, fogRgb, shades));
}

// The fourth argument, shadeOfDepth, selects the other makeShadeTable overload;
// conicarrMakeShadeTable calls the one without it.
int conicarrMakeShadeTableBy(const uint8_t* paletteRgb, const uint8_t* fogRgb, const uint8_t* shadeOfDepth,
                             uint8_t* shades) noexcept
{
    return doneOrRefused(conicarr::makeShadeTable(paletteRgb, fogRgb, shadeOfDepth, shades));
}
