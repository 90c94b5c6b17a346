// The few file operations the array file needs, one implementation per host
// (file_access_posix.cpp, file_access_windows.cpp). Each returns what the
// POSIX call of that name returns, and sets errno as it does.
#pragma once

#include <cstddef>

namespace conicarr::detail {

// Read and write, binary, created 0644 when missing, never truncated.
int openForUpdate(const char* path);
int openForReading(const char* path);
// Bytes taken, or -1.
long writeSome(int fd, const void* data, std::size_t size);
long readSome(int fd, void* data, std::size_t size);
int closeFile(int fd);

}  // namespace conicarr::detail
