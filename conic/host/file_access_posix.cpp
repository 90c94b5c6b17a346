#include "host/file_access.h"

#include <fcntl.h>
#include <unistd.h>

namespace conicarr::detail {

int openForUpdate(const char* path)
{
    // O_CREAT without O_TRUNC or O_EXCL: an existing file keeps its contents
    // and length; one that cannot be opened (write-protected, a directory)
    // is neither created nor changed.
    return open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

int openForReading(const char* path) { return open(path, O_RDONLY | O_CLOEXEC); }

long writeSome(int fd, const void* data, std::size_t size) { return write(fd, data, size); }

long readSome(int fd, void* data, std::size_t size) { return read(fd, data, size); }

int closeFile(int fd) { return close(fd); }

}  // namespace conicarr::detail
