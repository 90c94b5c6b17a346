// Preloaded into conicview by its tests: the fclose of the temporary file of
// the picture named by CONICVIEW_CLOSE_FAILS_IN closes it, every byte
// written, and then fails with EIO, as a network file system may report a
// lost write only on the last close. The close itself happens inside libc,
// where no preloaded close reaches, hence fclose.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

#include "picture_stream.h"

extern "C" __attribute__((visibility("default"))) int fclose(std::FILE* stream)
{
    using Fclose = int (*)(std::FILE*);
    static const auto next = reinterpret_cast<Fclose>(dlsym(RTLD_NEXT, "fclose"));
    const char* picture = std::getenv("CONICVIEW_CLOSE_FAILS_IN");
    const bool fails = picture != nullptr && writesPicture(stream, picture);
    const int result = next(stream);
    if (fails && result == 0) {
        errno = EIO;
        return EOF;
    }
    return result;
}
