// Preloaded into conicview by its tests: once an fwrite into the temporary
// file of the picture named by CONICVIEW_STOP_IN (".conic-depth.png.XXXXXX"
// for conic-depth.png) has put the first bytes in the file, the process
// stops itself, so that a test can act while that picture is being written,
// at a point it knows.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool stopped = false;

// Whether the stream writes the temporary file of the named picture.
bool writesPicture(std::FILE* stream, const char* picture)
{
    char link[32];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    const char* slash = std::strrchr(target, '/');
    const char* name = slash != nullptr ? slash + 1 : target;
    const std::size_t length = std::strlen(picture);
    return name[0] == '.' && std::strncmp(name + 1, picture, length) == 0 && name[1 + length] == '.';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::size_t fwrite(const void* data, std::size_t size,
                                                                     std::size_t count, std::FILE* stream)
{
    using Fwrite = std::size_t (*)(const void*, std::size_t, std::size_t, std::FILE*);
    static const auto next = reinterpret_cast<Fwrite>(dlsym(RTLD_NEXT, "fwrite"));
    const std::size_t written = next(data, size, count, stream);
    const char* picture = std::getenv("CONICVIEW_STOP_IN");
    struct stat file {};
    if (!stopped && picture != nullptr && writesPicture(stream, picture) && fstat(fileno(stream), &file) == 0 &&
        file.st_size > 0) {
        stopped = true;
        raise(SIGSTOP);
    }
    return written;
}
