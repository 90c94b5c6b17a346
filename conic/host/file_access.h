// The few file operations the array file needs, one implementation per host
// (file_access_posix.cpp, file_access_windows.cpp). Each returns what the
// POSIX call of that name returns, and sets errno as it does.
#pragma once

#include <cstddef>

namespace conicarr::detail {

// Read and write, binary, created 0644 when missing, never truncated.
// Returns -1 with errno set, or -1 and notAFile set when the path names a
// FIFO or a socket, which is refused at once rather than waited on.
int openForUpdate(const char* path, bool& notAFile);
int openForReading(const char* path);
// Bytes taken, or -1.
long writeSome(int fd, const void* data, std::size_t size);
long readSome(int fd, void* data, std::size_t size);
int closeFile(int fd);
// 0 when the regular file at fd can be written up to size bytes from its
// start without running out of room: the space is reserved, and the file
// size limit allows it. Otherwise the errno of what stands in the way, the
// file's contents and length as they were. A device, a host without
// reservations, or a file system without them gives 0: the writes then find
// out as they always did.
int reserveFile(int fd, std::size_t size);
// True when both descriptors are open on one regular file: the same device
// and inode, or on Windows the same volume and file index. A device is never
// the same file: two writers to /dev/null harm nothing.
bool sameFile(int fd, int other);

}  // namespace conicarr::detail
