/*
 * Loads a PNG in two libpng steps: the header first, so that its size can be checked before memory
 * is taken, then the pixels as 8-bit RGBA. textureFromPixels then turns them into the 256 x 256
 * texels. Failures return before texels is touched, with the reason in failure.
 */
#include "png_texture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <conicarr/tunnel_textures.h>

namespace {

// A decoded picture larger than this is refused rather than allocated.
constexpr std::uint64_t largestPixels = 64u << 20;

}  // namespace

bool readPngTexture(const std::string& path, std::vector<std::uint32_t>& texels, std::string& failure)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        failure = std::strerror(errno);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    bool read = png_image_begin_read_from_stdio(&image, file) != 0;
    std::vector<std::uint8_t> rgba;
    // Widened to 64 bits, as the product of two 32-bit sides could wrap and slip under the limit.
    // 8192 x 8192 is exactly the limit and passes.
    if (read && static_cast<std::uint64_t>(image.width) * image.height > largestPixels) {
        png_image_free(&image);
        std::fclose(file);
        failure = "too large for a texture: " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                  " pixels";
        return false;
    }
    if (read) {
        image.format = PNG_FORMAT_RGBA;
        rgba.resize(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means rows packed without gaps, which PNG_IMAGE_ROW_STRIDE below
        // matches.
        read = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    }
    std::fclose(file);
    if (!read) {
        failure = image.message[0] != '\0' ? image.message : "libpng could not read it and gave no reason";
        png_image_free(&image);
        return false;
    }
    texels.assign(65536, 0);
    conicarr::textureFromPixels(rgba.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                                static_cast<std::ptrdiff_t>(PNG_IMAGE_ROW_STRIDE(image)), texels.data());
    return true;
}
