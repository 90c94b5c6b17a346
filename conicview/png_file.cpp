#include "png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permission bits a newly created file would get: 0666 less the umask.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool fail(PngFailure& failure, int error, const char* message = "")
{
    failure.error = error;
    failure.message = message;
    return false;
}

}  // namespace

bool writePngFile(const std::string& path, const Picture& picture, PngFailure& failure)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = dir + "." + base + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        failure.inDirectory = true;
        return fail(failure, errno);
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        return fail(failure, error);
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    errno = 0;
    bool written = png_image_write_to_stdio(&image, file, 0, picture.rgb.data(), 0, nullptr) != 0;
    int error = written ? 0 : errno;  // 0 with libpng's message when the encoder itself failed
    const std::string message = written ? "" : image.message;
    png_image_free(&image);
    // The first failure is the one reported; the file is closed in any case.
    if (written && (std::fflush(file) != 0 || fchmod(fd, newFileMode()) != 0)) {
        written = false;
        error = errno;
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (written)
        return true;
    unlink(temporary.c_str());
    return fail(failure, error, message.c_str());
}
