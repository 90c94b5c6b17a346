// The array file "conicarr.arr": the angle table at offset 0, the depth table
// at offset 64,000, raw bytes, no header. 128,000 bytes when created here.
#pragma once

#include <cstddef>

#include "conic_tables.h"

inline constexpr const char* conicArrayName = "conicarr.arr";
inline constexpr std::size_t conicArrayBytes = 2 * tableCells;  // 128,000

// An open array file, or one in its failed state. error keeps the errno of
// the first failure, so the caller can say why nothing was saved.
struct ArrayFileStream {
    int fd = -1;
    bool failed = false;
    int error = 0;
};

// Opens "conicarr.arr" in the current directory (or the file at path) for
// reading and writing in binary mode, creating it empty (0644 less the umask)
// when missing and never truncating it. Fails, creating nothing, for any
// other reason.
ArrayFileStream openConicArray();
ArrayFileStream openConicArray(const char* path);

// Writes the angle table, then the depth table, each as one 64,000-byte
// block, then closes the stream whatever its state. True when the file was
// open, both blocks went out whole and the close succeeded.
bool saveConicArray(ArrayFileStream& stream, const ConicTables& tables);

// What loadConicArray found: error is 0 when both tables were read, an errno
// when the file could not be read, or shortFile when it ends before 128,000
// bytes, which size then gives.
struct ArrayLoad {
    int error = 0;
    std::size_t size = 0;
};
inline constexpr int shortFile = -1;

// Reads the tables from the first 128,000 bytes of the file at path; a longer
// file's tail is not read.
ArrayLoad loadConicArray(const char* path, ConicTables& tables);
