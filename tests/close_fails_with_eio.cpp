// Preloaded into conicarr by a run test: the close of "conicarr.arr" fails
// with EIO, as a network file system may report a lost write only then. The
// descriptor is released all the same, as Linux does.
#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

#include "array_file_descriptor.h"

extern "C" __attribute__((visibility("default"))) int close(int fd)
{
    const bool arrayFile = isArrayFile(fd);
    const long result = syscall(SYS_close, fd);
    if (arrayFile && result == 0) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(result);
}
