#include "host/file_access.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace conicarr::detail {

int openForUpdate(const char* path, bool& notAFile)
{
    notAFile = false;
    // O_CREAT without O_TRUNC or O_EXCL: an existing file keeps its contents
    // and length; one that cannot be opened (write-protected, a directory)
    // is neither created nor changed. O_NONBLOCK so that a FIFO's open
    // returns at once; the check below refuses it before any write could
    // wait for a reader that never comes.
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return -1;
    struct stat info;
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        notAFile = true;
    else {
        // A device (/dev/full, a terminal) is written as it always was: with
        // blocking writes.
        const int flags = fcntl(fd, F_GETFL);
        if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
            error = errno;
    }
    if (error == 0 && !notAFile)
        return fd;
    close(fd);
    errno = error;
    return -1;
}

int openForReading(const char* path)
{
    return open(path, O_RDONLY | O_CLOEXEC);
}

long writeSome(int fd, const void* data, std::size_t size)
{
    return write(fd, data, size);
}

long readSome(int fd, void* data, std::size_t size)
{
    return read(fd, data, size);
}

int closeFile(int fd)
{
    return close(fd);
}

int reserveFile(int fd, std::size_t size)
{
    struct stat before;
    if (fstat(fd, &before) != 0)
        return errno;
    if (!S_ISREG(before.st_mode))
        return 0;
    // Checked first: a reservation on a file already this long does not see
    // the limit, and the writes would then stop at it, in the tables.
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < size)
        return EFBIG;
#if defined(_POSIX_ADVISORY_INFO) && _POSIX_ADVISORY_INFO > 0
    int error = 0;
    do
        error = posix_fallocate(fd, 0, static_cast<off_t>(size));
    while (error == EINTR);
    // EINVAL is how some systems say the file system reserves nothing.
    if (error == 0 || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS)
        return 0;
    // A reservation that ran out part way may have lengthened the file: it
    // gets its own length back. The error to report stays the reservation's.
    struct stat after;
    if (fstat(fd, &after) == 0 && after.st_size > before.st_size) {
        [[maybe_unused]] const int cut = ftruncate(fd, before.st_size);
    }
    return error;
#else
    return 0;
#endif
}

bool sameFile(int fd, int other)
{
    struct stat a;
    struct stat b;
    return fstat(fd, &a) == 0 && fstat(other, &b) == 0 && S_ISREG(a.st_mode) && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace conicarr::detail
