// Preloaded into conicarr by a run test: once the angle table, the first
// 64,000 bytes, has gone into "conicarr.arr", something comes between it and
// the depth table. From the environment:
//   BETWEEN_TABLES_SIGNAL  this signal is sent to the process, as a user's
//                          Ctrl+C or a shutdown's kill would come
//   BETWEEN_TABLES_ERROR   every later write to the file fails with this
//                          errno, taking nothing, as a disk that filled up
//                          meanwhile would make it
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

#include "array_file_descriptor.h"

namespace {

constexpr std::size_t angleTableBytes = 64000;

int fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void* data, std::size_t size)
{
    static std::size_t written = 0;
    if (!isArrayFile(fd))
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
