/*
 * Serves the run with plain POSIX calls on descriptors and signals. The console check and the
 * stream holding share one test for an open descriptor, and the save runs inside a temporary
 * signal mask.
 */
#include "host.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <fcntl.h>
#include <unistd.h>

void ignoreWriteSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

bool isOpen(int fd)
{
    // Only EBADF means the number is free; after another error it is still taken.
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

}  // namespace

bool openStandardOutput()
{
    return isOpen(STDOUT_FILENO);
}

void holdStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!isOpen(fd)) {
            // The lowest free number: fd itself, as the ones below are open.
            const int held = open("/dev/null", O_RDWR);
            if (held >= 0 && held != fd)
                close(held);
        }
    }
}

long writeStandardOutput(const char* data, std::size_t size)
{
    return write(STDOUT_FILENO, data, size);
}

void withStopSignalsHeld(void (*work)(void* context), void* context)
{
    sigset_t stop;
    sigemptyset(&stop);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&stop, sig);
    sigset_t before;
    // If blocking fails, the work runs all the same and there is no mask to restore.
    const bool held = sigprocmask(SIG_BLOCK, &stop, &before) == 0;
    work(context);
    // A held signal is delivered here, before sigprocmask returns.
    if (held)
        sigprocmask(SIG_SETMASK, &before, nullptr);
}
