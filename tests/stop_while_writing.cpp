// Preloaded into conicview by its tests: once an fwrite into the temporary
// file of the picture named by CONICVIEW_STOP_IN (".conic-depth.png.XXXXXX"
// for conic-depth.png) has put the first bytes in the file, the process
// stops itself, so that a test can act while that picture is being written,
// at a point it knows.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

#include "picture_stream.h"

namespace {

bool stopped = false;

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
