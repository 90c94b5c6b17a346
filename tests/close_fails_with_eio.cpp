// Preloaded into conicarr by a run test: the close of "conicarr.arr" fails
// with EIO, as a network file system may report a lost write only then. The
// descriptor is released all the same, as Linux does.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) int close(int fd)
{
    char link[32];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    const bool arrayFile = n > 0 && (target[n] = '\0', std::strstr(target, "/conicarr.arr") != nullptr) &&
                           std::strcmp(std::strstr(target, "/conicarr.arr"), "/conicarr.arr") == 0;
    const long result = syscall(SYS_close, fd);
    if (arrayFile && result == 0) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(result);
}
