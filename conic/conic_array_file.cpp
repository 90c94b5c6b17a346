#include <conicarr/conic_array_file.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/file_access.h"

namespace conicarr {

using namespace detail;

namespace {

void enterFailedState(ArrayFileStatus& status, int error)
{
    if (status.ok())
        status.error = error;
}

// A failed stream skips the block; a short write (a full disk) fails it and
// drops the rest.
void writeBlock(int fd, ArrayFileStatus& status, const std::uint8_t* block, std::size_t size)
{
    while (status.ok() && size > 0) {
        const long n = writeSome(fd, block, size);
        if (n > 0) {
            block += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            enterFailedState(status, n < 0 ? errno : ENOSPC);
        }
    }
}

// Fills block from fd until it is full or the file ends; returns the bytes
// read, or -1 with errno set.
long long readUpTo(int fd, std::uint8_t* block, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        const long n = readSome(fd, block + filled, size - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(filled);
}

}  // namespace

ArrayFileMessage arrayFileMessage(const ArrayFileStatus& status)
{
    ArrayFileMessage message{};
    switch (status.error) {
    case 0:
        std::snprintf(message.text, sizeof message.text, "no error");
        break;
    case shortFile:
        std::snprintf(message.text, sizeof message.text, "file is %zu bytes, needs %zu", status.size, conicArrayBytes);
        break;
    case streamNotOpen:
        std::snprintf(message.text, sizeof message.text, "no file open: the stream was moved from or already saved");
        break;
    case pipeOrSocket:
        std::snprintf(message.text, sizeof message.text, "is a FIFO or socket, not a file");
        break;
    default:
        std::snprintf(message.text, sizeof message.text, "%s", std::strerror(status.error));
        break;
    }
    return message;
}

ArrayFileStream::~ArrayFileStream()
{
    if (fd_ >= 0)
        closeFile(fd_);
}

ArrayFileStream openConicArray(const char* path)
{
    ArrayFileStream stream;
    // Refused here: a POSIX open would fault on it, and the Windows runtime
    // would end the program.
    if (path == nullptr) {
        stream.status_ = ArrayFileStatus{EINVAL};
        return stream;
    }
    bool notAFile = false;
    stream.fd_ = openForUpdate(path, notAFile);
    stream.status_ = ArrayFileStatus{stream.fd_ >= 0 ? 0 : notAFile ? pipeOrSocket : errno};
    return stream;
}

bool holdsSameFile(const ArrayFileStream& stream, int descriptor)
{
    return stream.fd_ >= 0 && sameFile(stream.fd_, descriptor);
}

ArrayFileStatus saveConicArray(ArrayFileStream& stream, const ConicTables& tables)
{
    ArrayFileStatus& status = stream.status_;
    if (stream.fd_ < 0) {
        // Never opened: the open's errno. Moved from or saved: streamNotOpen,
        // and no descriptor, which may since name another file, is touched.
        const ArrayFileStatus result = status;
        status = ArrayFileStatus{streamNotOpen};
        return result;
    }
    // Room for every byte first, so that a full disk or a file size limit
    // fails the save before any old byte changes.
    if (const int reserved = reserveFile(stream.fd_, conicArrayBytes); reserved != 0)
        enterFailedState(status, reserved);
    writeBlock(stream.fd_, status, tables.angle, sizeof tables.angle);
    writeBlock(stream.fd_, status, tables.depth, sizeof tables.depth);
    // No user-space buffer is kept, so closing is all that is left. A close
    // interrupted by a signal has still released the descriptor.
    if (closeFile(stream.fd_) != 0 && errno != EINTR)
        enterFailedState(status, errno);
    stream.fd_ = -1;
    const ArrayFileStatus result = status;
    status = ArrayFileStatus{streamNotOpen};
    return result;
}

ArrayFileStatus loadConicArrayFromMemory(const void* data, std::size_t size, ConicTables& tables)
{
    // No bytes at all: an empty span's null is as short as any.
    if (data == nullptr && size != 0)
        return ArrayFileStatus{EINVAL};
    if (size < conicArrayBytes)
        return ArrayFileStatus{shortFile, size};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::memcpy(tables.angle, bytes, sizeof tables.angle);
    std::memcpy(tables.depth, bytes + sizeof tables.angle, sizeof tables.depth);
    return ArrayFileStatus{};
}

ArrayFileStatus readConicArray(int descriptor, ConicTables& tables)
{
    // The file goes to a buffer of its own first and into the tables only
    // once all of it is read, so a load that fails leaves the caller's tables
    // as they were. From the heap: 128,000 bytes more is too much to ask of
    // a caller's stack.
    auto* staging = static_cast<std::uint8_t*>(std::malloc(conicArrayBytes));
    if (staging == nullptr)
        return ArrayFileStatus{ENOMEM};
    const long long got = readUpTo(descriptor, staging, conicArrayBytes);
    const ArrayFileStatus load = got < 0 ? ArrayFileStatus{errno}
                                         : loadConicArrayFromMemory(staging, static_cast<std::size_t>(got), tables);
    std::free(staging);
    return load;
}

ArrayFileStatus loadConicArray(const char* path, ConicTables& tables)
{
    if (path == nullptr)
        return ArrayFileStatus{EINVAL};
    const int fd = openForReading(path);
    if (fd < 0)
        return ArrayFileStatus{errno};
    const ArrayFileStatus load = readConicArray(fd, tables);
    closeFile(fd);
    return load;
}

}  // namespace conicarr
