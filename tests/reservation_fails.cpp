// Preloaded into conicarr by a run test: the reservation of room for
// "conicarr.arr" fails with the errno RESERVATION_ERROR names (ENOSPC when
// unset), by name, as the test and conicarr may be built for processors
// whose errno numbers differ (MIPS's EDQUOT and EOPNOTSUPP are not x86's). ENOSPC runs out part way, as it may on a
// file system that grows the file while it reserves: the file is lengthened to half the asked length first. Any other
// error leaves the file alone.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "array_file_descriptor.h"

namespace {

int namedError(const char* name)
{
    struct Named {
        const char* name;
        int error;
    };
    const Named errors[] = {{"EDQUOT", EDQUOT}, {"EOPNOTSUPP", EOPNOTSUPP}, {"EINVAL", EINVAL}};
    for (const Named& named : errors)
        if (name != nullptr && std::strcmp(name, named.name) == 0)
            return named.error;
    return ENOSPC;
}

int fail(int fd, long long offset, long long length)
{
    if (!isArrayFile(fd))
        return EOPNOTSUPP;
    const int error = namedError(std::getenv("RESERVATION_ERROR"));
    struct stat file {};
    if (error == ENOSPC && fstat(fd, &file) == 0 && file.st_size < offset + length / 2 &&
        ftruncate(fd, static_cast<off_t>(offset + length / 2)) != 0)
        return errno;
    return error;
}

}  // namespace

// Both names, for a program built with 32-bit or 64-bit file offsets.
extern "C" __attribute__((visibility("default"))) int posix_fallocate(int fd, long offset, long length)
{
    return fail(fd, offset, length);
}

extern "C" __attribute__((visibility("default"))) int posix_fallocate64(int fd, long long offset, long long length)
{
    return fail(fd, offset, length);
}
