/*
 * Turns the text of a texture option into a TextureChoice, and the choice into texels. Parsing
 * opens no file, so a missing or broken PNG comes to light only in loadTexels.
 */
#include "texture_choice.h"

#include <cctype>

#include <conicarr/tunnel_renderer.h>

#include "png_texture.h"

std::string textureNames()
{
    std::string names = ownTextureName;
    // Relies on the library's kinds being numbered from 0 without gaps.
    for (int k = 0; k < conicarr::textureKindCount; ++k)
        names += std::string(", ") + conicarr::textureName(static_cast<conicarr::TextureKind>(k));
    return names;
}

bool parseTextureChoice(std::string_view text, TextureChoice& choice)
{
    const std::string name(text);
    conicarr::TextureKind kind{};
    if (name == ownTextureName) {
        choice = TextureChoice{};
        return true;
    }
    if (conicarr::findTexture(name.c_str(), kind)) {
        choice = TextureChoice{false, false, kind, {}};
        return true;
    }
    // Names are tried before the ending. More than four characters are needed, so a bare ".png" is
    // refused while "a.PNG" is taken.
    std::string ending = name.size() > 4 ? name.substr(name.size() - 4) : "";
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // choice is left as it was when the text is refused.
    if (ending != ".png")
        return false;
    choice = TextureChoice{false, true, {}, name};
    return true;
}

bool loadTexels(const TextureChoice& choice, std::vector<std::uint32_t>& texels, std::string& reason)
{
    // Empty texels are how the drawing code knows conicview's own texture, so old contents must go
    // before the early return.
    texels.clear();
    if (choice.own)
        return true;
    if (choice.fromFile)
        return readPngTexture(choice.file, texels, reason);
    texels.resize(static_cast<std::size_t>(conicarr::textureSide) * conicarr::textureSide);
    if (!conicarr::makeTexture(choice.kind, texels.data())) {
        reason = "the library made no such texture";
        return false;
    }
    return true;
}
