#include "conic_array_file.h"

#include <cerrno>

#include "file_access.h"

namespace {

void enterFailedState(ArrayFileStream& stream, int error)
{
    if (!stream.failed)
        stream.error = error;
    stream.failed = true;
}

// A failed stream skips the block; a short write (a full disk) fails it and
// drops the rest.
void writeBlock(ArrayFileStream& stream, const std::uint8_t* block, std::size_t size)
{
    while (!stream.failed && size > 0) {
        const long n = writeSome(stream.fd, block, size);
        if (n > 0) {
            block += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            enterFailedState(stream, n < 0 ? errno : ENOSPC);
        }
    }
}

// Fills block from fd; on a failure or an early end of file, says which in
// load. load.size counts the bytes read.
bool readBlock(int fd, std::uint8_t* block, std::size_t size, ArrayLoad& load)
{
    for (std::size_t filled = 0; filled < size;) {
        const long n = readSome(fd, block + filled, size - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            load.error = n < 0 ? errno : shortFile;
            return false;
        }
        filled += static_cast<std::size_t>(n);
        load.size += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ArrayFileStream openConicArray(const char* path)
{
    const int fd = openForUpdate(path);
    if (fd < 0)
        return ArrayFileStream{-1, true, errno};
    return ArrayFileStream{fd, false, 0};
}

ArrayFileStream openConicArray()
{
    return openConicArray(conicArrayName);
}

bool saveConicArray(ArrayFileStream& stream, const ConicTables& tables)
{
    writeBlock(stream, tables.angle, sizeof tables.angle);
    writeBlock(stream, tables.depth, sizeof tables.depth);
    if (stream.fd >= 0) {
        // No user-space buffer is kept, so closing is all that is left.
        if (closeFile(stream.fd) != 0 && errno != EINTR)
            enterFailedState(stream, errno);
        stream.fd = -1;
    } else {
        enterFailedState(stream, EBADF);
    }
    return !stream.failed;
}

ArrayLoad loadConicArray(const char* path, ConicTables& tables)
{
    const int fd = openForReading(path);
    if (fd < 0)
        return ArrayLoad{errno, 0};
    ArrayLoad load;
    if (readBlock(fd, tables.angle, sizeof tables.angle, load))
        readBlock(fd, tables.depth, sizeof tables.depth, load);
    closeFile(fd);
    return load;
}
