// Any decoded RGBA picture made into a 256 x 256 texture: the pixel nearest
// each texel's centre, laid over black (tunnel_textures.h gives the rule).

#include <conicarr/tunnel_textures.h>

namespace conicarr {

namespace {

// Pixel index along an axis of size pixels for texel index along 256:
// the pixel under the texel's centre. In 64 bits, as 511 * size overflows
// an int for a size past four million.
std::int64_t nearestPixel(int texel, int size)
{
    return (static_cast<std::int64_t>(2 * texel + 1) * size) / 512;
}

std::uint32_t overBlack(std::uint8_t colour, std::uint8_t alpha)
{
    return (static_cast<std::uint32_t>(colour) * alpha + 127) / 255;
}

}  // namespace

bool textureFromPixels(const std::uint8_t* rgba, int width, int height, std::ptrdiff_t stride, std::uint32_t* texels)
{
    if (rgba == nullptr || texels == nullptr || width < 1 || height < 1 ||
        stride < static_cast<std::int64_t>(width) * 4)
        return false;
    for (int row = 0; row < 256; ++row) {
        const std::uint8_t* line = rgba + nearestPixel(row, height) * stride;
        for (int column = 0; column < 256; ++column) {
            const std::uint8_t* pixel = line + nearestPixel(column, width) * 4;
            texels[row * 256 + column] = 0xFF000000u | overBlack(pixel[2], pixel[3]) << 16 |
                                         overBlack(pixel[1], pixel[3]) << 8 | overBlack(pixel[0], pixel[3]);
        }
    }
    return true;
}

}  // namespace conicarr
