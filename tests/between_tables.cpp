// Preloaded into conicarr by a run test: once the angle table, the first
// 64,000 bytes, has gone into "conicarr.arr", something comes between it and
// the depth table. From the environment:
//   BETWEEN_TABLES_SIGNAL  this signal is sent to the process, as a user's
//                          Ctrl+C or a shutdown's kill would come
//   BETWEEN_TABLES_ERROR   every later write to the file fails with this
//                          errno, taking nothing, as a disk that filled up
//                          meanwhile would make it
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::size_t angleTableBytes = 64000;

bool writesArrayFile(int fd)
{
    char link[32];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    const char* slash = std::strrchr(target, '/');
    return slash != nullptr && std::strcmp(slash, "/conicarr.arr") == 0;
}

int fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void* data, std::size_t size)
{
    static std::size_t written = 0;
    if (!writesArrayFile(fd))
        return syscall(SYS_write, fd, data, size);
    const int error = fromEnvironment("BETWEEN_TABLES_ERROR");
    if (written >= angleTableBytes && error != 0) {
        errno = error;
        return -1;
    }
    const long n = syscall(SYS_write, fd, data, size);
    const bool angleTableOut = written < angleTableBytes && n > 0 &&
                               written + static_cast<std::size_t>(n) >= angleTableBytes;
    if (n > 0)
        written += static_cast<std::size_t>(n);
    if (angleTableOut && fromEnvironment("BETWEEN_TABLES_SIGNAL") != 0)
        kill(getpid(), fromEnvironment("BETWEEN_TABLES_SIGNAL"));
    return n;
}
