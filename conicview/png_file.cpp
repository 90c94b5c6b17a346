/*
 * Turns a picture into an encoder that owns it and, when called with a stream, compresses it to
 * PNG in memory and writes the bytes out.
 */
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <utility>
#include <vector>

Encoder pngEncoder(Picture picture)
{
    return [picture = std::move(picture)](std::FILE* file, WriteFailure& failure) {
        // Encoded in memory, then written in one go, so that a failed write
        // is the stream's own, with its errno, not libpng's "write error".
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(picture.width);
        image.height = static_cast<png_uint_32>(picture.height);
        image.format = PNG_FORMAT_RGB;
        png_alloc_size_t size = 0;
        std::vector<std::uint8_t> encoded;
        // With a null buffer libpng only works out the encoded size; the second call fills a
        // buffer of that size. The row stride 0 means rows packed without padding, as Picture
        // holds them.
        bool made = png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), 0, nullptr) != 0;
        if (made) {
            encoded.resize(size);
            made = png_image_write_to_memory(&image, encoded.data(), &size, 0, picture.rgb.data(), 0, nullptr) != 0;
        }
        if (!made) {
            // Error 0 says there is no errno, so main prints the message instead.
            failure = WriteFailure{0, image.message[0] != '\0' ? image.message : "libpng failed and gave no reason",
                                   false};
            png_image_free(&image);
            return false;
        }
        png_image_free(&image);
        errno = 0;
        if (std::fwrite(encoded.data(), 1, size, file) != size) {
            failure = writeFailure(file, errno, "short write");
            return false;
        }
        return true;
    };
}
