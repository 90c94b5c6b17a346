/*
 * Turns the bytes of a PNG file into the square texture that the tunnel drawing takes. The data
 * passes from readBytes into memory, from there through libpng into packed RGBA, and from that
 * through textureFromPixels into texels. Each stage that fails writes its own reason and returns
 * false, so the caller hears about the first thing that went wrong.
 */
#include "png_texture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <conicarr/tunnel_renderer.h>
#include <conicarr/tunnel_textures.h>

namespace {

// The whole file, read here so that a failed open or read gives the
// system's reason, not libpng's.
bool readBytes(const std::string& file, std::vector<unsigned char>& bytes, std::string& reason)
{
    // The deleter runs only for a non-null pointer, so a failed open never reaches fclose.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!in) {
        reason = std::strerror(errno);
        return false;
    }
    unsigned char buffer[1 << 16];
    for (;;) {
        // fread need not set errno when it fails, so it is cleared first; a value left from
        // earlier would otherwise pass for the reason.
        errno = 0;
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
        bytes.insert(bytes.end(), buffer, buffer + n);
        // A short count means the end or an error, and ferror below tells which. A file of exactly
        // 65536 bytes takes a second read, which returns 0.
        if (n < sizeof buffer)
            break;
    }
    if (std::ferror(in.get())) {
        reason = errno != 0 ? std::strerror(errno) : "read failed";
        return false;
    }
    return true;
}

}  // namespace

bool readPngTexture(const std::string& file, std::vector<std::uint32_t>& texels, std::string& reason)
{
    std::vector<unsigned char> bytes;
    if (!readBytes(file, bytes, reason))
        return false;
    // libpng's own word for a file that is no PNG at all may be "read
    // beyond end of data".
    constexpr std::size_t signature = 8;
    // The size is tested first because png_sig_cmp reads all eight bytes.
    if (bytes.size() < signature || png_sig_cmp(bytes.data(), 0, signature) != 0) {
        reason = "not a PNG file";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        reason = image.message;
        return false;
    }
    // Checked from the header alone, before the pixel buffer is allocated. It also bounds the
    // conversions to int below: with height at least 1, width is at most 16777216.
    if (static_cast<long long>(image.width) * image.height > largestTexturePicture) {
        reason = "picture is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                 " pixels, more than " + std::to_string(largestTexturePicture);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE goes by image.format, so the format must be set before this.
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, which is the width * 4 pitch handed to
    // textureFromPixels.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        reason = image.message;
        png_image_free(&image);
        return false;
    }
    texels.assign(static_cast<std::size_t>(conicarr::textureSide) * conicarr::textureSide, 0);
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    if (!conicarr::textureFromPixels(rgba.data(), width, height, std::ptrdiff_t{width} * 4, texels.data())) {
        reason = "the library took no texture from it";
        return false;
    }
    return true;
}
