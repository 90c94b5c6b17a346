// Preloaded into conicarr by a run test: writes that fall short, as a pipe,
// a socket, a network file system or a console may make them, or that a
// signal interrupts before they take a byte. From the environment:
//   SHORT_WRITES_MOST       the most bytes a write takes (default 4,096)
//   SHORT_WRITES_FD         only writes to this descriptor are touched
//                           (default: every write)
//   SHORT_WRITES_INTERRUPT  when 1, each write touched first fails with
//                           EINTR, taking nothing, as one a signal handler
//                           interrupted would, and goes through when tried
//                           again
//   SHORT_WRITES_COUNT      a file where the number of writes cut short or
//                           interrupted is left at exit, so that the test
//                           knows the shim was in the program at all
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

unsigned long touchedWrites = 0;

struct Settings {
    std::size_t most = 4096;
    int fd = -1;  // -1: every descriptor
    bool interrupt = false;
};

const Settings& settings()
{
    static const Settings s = [] {
        Settings made;
        if (const char* most = std::getenv("SHORT_WRITES_MOST"))
            made.most = std::max<std::size_t>(1, std::strtoul(most, nullptr, 10));
        if (const char* fd = std::getenv("SHORT_WRITES_FD"))
            made.fd = static_cast<int>(std::strtol(fd, nullptr, 10));
        const char* interrupt = std::getenv("SHORT_WRITES_INTERRUPT");
        made.interrupt = interrupt != nullptr && interrupt[0] == '1';
        return made;
    }();
    return s;
}

__attribute__((destructor)) void reportTouched()
{
    const char* path = std::getenv("SHORT_WRITES_COUNT");
    if (path == nullptr)
        return;
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%lu\n", touchedWrites);
    const long fd = syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        syscall(SYS_write, fd, text, static_cast<std::size_t>(n));
        syscall(SYS_close, fd);
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void* data, std::size_t size)
{
    const Settings& s = settings();
    if (s.fd >= 0 && fd != s.fd)
        return syscall(SYS_write, fd, data, size);
    // Each write is interrupted once, and goes through when tried again.
    static bool interruptedLast = false;
    if (s.interrupt && size > 0 && !interruptedLast) {
        interruptedLast = true;
        ++touchedWrites;
        errno = EINTR;
        return -1;
    }
    interruptedLast = false;
    if (size > s.most)
        ++touchedWrites;
    return syscall(SYS_write, fd, data, std::min(size, s.most));
}
