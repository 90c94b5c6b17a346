// The Microsoft C runtime's file layer: binary mode, so that every byte of
// a table, 10 and 13 among them, is stored as it is.
#include "host/file_access.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace conicarr::detail {

int openForUpdate(const char* path)
{
    // Without _O_TRUNC an existing file keeps its length. Read and write
    // permission is what 0644 comes to here: an ordinary file.
    return _open(path, _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int openForReading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

// The runtime takes an unsigned count; larger blocks go in several calls.
long writeSome(int fd, const void* data, std::size_t size)
{
    return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

long readSome(int fd, void* data, std::size_t size)
{
    return _read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

int closeFile(int fd) { return _close(fd); }

}  // namespace conicarr::detail
