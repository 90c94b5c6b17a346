// Preloaded into conicarr by a run test: every write takes at most 4,096
// bytes, as a pipe, a socket or a network file system may. When
// SHORT_WRITES_COUNT names a file, the number of writes cut short is left in
// it at exit, so the test knows the shim was in the program at all.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::size_t mostPerWrite = 4096;
unsigned long cutWrites = 0;

__attribute__((destructor)) void reportCuts()
{
    const char* path = std::getenv("SHORT_WRITES_COUNT");
    if (path == nullptr)
        return;
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%lu\n", cutWrites);
    const long fd = syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        syscall(SYS_write, fd, text, static_cast<std::size_t>(n));
        syscall(SYS_close, fd);
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void* data, std::size_t size)
{
    if (size > mostPerWrite)
        ++cutWrites;
    return syscall(SYS_write, fd, data, std::min(size, mostPerWrite));
}
