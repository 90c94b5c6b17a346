// The array file "conicarr.arr": the angle table at offset 0, the depth table
// at offset 64,000, raw bytes, no header. 128,000 bytes when created here.
//
// Built with emscripten, the file functions work on emscripten's own file
// system (in memory unless the program mounts another); a program linked
// with -sFILESYSTEM=0, as the page in web/ is, has none for them: it loads
// the bytes it holds with loadConicArrayFromMemory.
#pragma once

#include <cstddef>
#include <cstdint>
#if __has_include(<version>)
#include <version>
#endif
#if defined(__cpp_lib_span)
#include <span>
#endif

#include <conicarr/conic_export.h>
#include <conicarr/conic_tables.h>

namespace conicarr {

inline constexpr const char* conicArrayName = "conicarr.arr";
inline constexpr std::size_t conicArrayBytes = 2 * tableCells;  // 128,000

// What became of an open, a save or a load. error is 0 on success, the
// system's errno of the first failure, or one of the codes below, which no
// errno takes.
struct ArrayFileStatus {
    int error = 0;
    std::size_t size = 0;  // with shortFile: the bytes the file holds

    bool ok() const { return error == 0; }
};
// The file ends before 128,000 bytes (loadConicArray).
inline constexpr int shortFile = -1;
// The stream holds no file: moved from, or already saved (saveConicArray).
inline constexpr int streamNotOpen = -2;
// The path names a FIFO or a socket, which cannot hold the tables and would
// make the save wait for a reader (openConicArray).
inline constexpr int pipeOrSocket = -3;

// Room for any message arrayFileMessage writes.
struct ArrayFileMessage {
    char text[128];
};

// The status as a sentence for "program: file: reason": the system's own
// reason for an errno, "file is 1000 bytes, needs 128000" for a short file.
CONICARR_API ArrayFileMessage arrayFileMessage(const ArrayFileStatus& status);

// An open array file, or one in its failed state, owning its descriptor:
// moved, never copied, and closed when dropped unsaved. status keeps the
// first failure, so the caller can say why nothing was saved.
class ArrayFileStream {
public:
    ArrayFileStream() = default;
    ArrayFileStream(ArrayFileStream&& other) noexcept;
    ArrayFileStream& operator=(ArrayFileStream&& other) noexcept;
    ArrayFileStream(const ArrayFileStream&) = delete;
    ArrayFileStream& operator=(const ArrayFileStream&) = delete;
    CONICARR_API ~ArrayFileStream();

    // error 0 while the file is open and every write so far went out whole;
    // streamNotOpen once moved from or saved.
    ArrayFileStatus status() const { return status_; }

private:
    friend CONICARR_API ArrayFileStream openConicArray(const char* path);
    friend CONICARR_API ArrayFileStatus saveConicArray(ArrayFileStream& stream, const ConicTables& tables);
    friend CONICARR_API bool holdsSameFile(const ArrayFileStream& stream, int descriptor);
    int fd_ = -1;
    ArrayFileStatus status_{streamNotOpen};
};

// Opens "conicarr.arr" in the current directory (or the file at path) for
// reading and writing in binary mode, creating it empty (0644 less the umask)
// when missing and never truncating it. Fails, creating nothing, for any
// other reason: the stream then comes back with that errno in status(), or
// pipeOrSocket for a FIFO or socket, refused without waiting for a peer. A
// null path is refused with EINVAL before any system call.
CONICARR_API ArrayFileStream openConicArray(const char* path = conicArrayName);

// True when descriptor is open on the very regular file the stream holds
// (the same device and inode; on Windows the same volume and file index):
// anything written to it would land inside the tables. False for a device
// and for a stream that holds no file. For a program that writes its own
// standard output beside the array file, as conicarr does: asked before it
// writes, it can refuse a shell's "> conicarr.arr" instead of printing
// into the tables it is about to save.
CONICARR_API bool holdsSameFile(const ArrayFileStream& stream, int descriptor);

// Writes the angle table, then the depth table, each as one 64,000-byte
// block, then closes the stream whatever its state. Returns ok() when the
// file was open, both blocks went out whole and the close succeeded;
// otherwise the first failure (the open's own, the reservation's, a
// write's, the close's). A stream moved from or already saved writes
// nothing and returns streamNotOpen. Afterwards the stream holds no file.
//
// Before the first byte goes out, a regular file is made sure of its
// 128,000 bytes: RLIMIT_FSIZE short of them fails the save with EFBIG, and
// the room is reserved (posix_fallocate), so that a full disk fails it with
// ENOSPC. Either way no old byte changes and the file keeps its length.
// Where the file system reserves nothing (EOPNOTSUPP), or the host has no
// reservation (Windows), the writes find out as they always did.
//
// The save leaves the signal mask alone. A signal that ends the process
// between the two blocks leaves the new angle table with the old depth
// table; a caller that wants the old tables or the new ones, never a mix,
// holds the signals that would end it around the call, as conicarr does:
//
//   sigset_t stop, before;
//   sigemptyset(&stop);
//   for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
//       sigaddset(&stop, sig);
//   pthread_sigmask(SIG_BLOCK, &stop, &before);
//   const ArrayFileStatus saved = saveConicArray(stream, tables);
//   pthread_sigmask(SIG_SETMASK, &before, nullptr);  // held ones act here
CONICARR_API ArrayFileStatus saveConicArray(ArrayFileStream& stream, const ConicTables& tables);

// Reads the tables from the first 128,000 bytes of the file at path; a longer
// file's tail is not read. Returns ok(), the errno of a file that could not
// be read, or shortFile with the file's size; EINVAL for a null path,
// refused before any system call. The tables change only on ok().
CONICARR_API ArrayFileStatus loadConicArray(const char* path, ConicTables& tables);

// loadConicArray from a descriptor already open for reading, standard input
// say, from where it stands; the descriptor stays open. Exactly 128,000
// bytes are taken, so whatever follows in a pipe is left for the next reader.
CONICARR_API ArrayFileStatus readConicArray(int descriptor, ConicTables& tables);

// loadConicArray from the size bytes at data, a file already in memory: the
// first 128,000 are the tables and the rest is not read; fewer give
// shortFile with size, and the tables are left as they were. A null data
// with a size other than 0 is refused with EINVAL, the tables untouched; a
// null with 0, an empty span's, is a short file of 0 bytes.
CONICARR_API ArrayFileStatus loadConicArrayFromMemory(const void* data, std::size_t size, ConicTables& tables);
#if defined(__cpp_lib_span)
inline ArrayFileStatus loadConicArrayFromMemory(std::span<const std::uint8_t> bytes, ConicTables& tables)
{
    return loadConicArrayFromMemory(bytes.data(), bytes.size(), tables);
}
#endif

inline ArrayFileStream::ArrayFileStream(ArrayFileStream&& other) noexcept : fd_(other.fd_), status_(other.status_)
{
    other.fd_ = -1;
    other.status_ = ArrayFileStatus{streamNotOpen};
}

inline ArrayFileStream& ArrayFileStream::operator=(ArrayFileStream&& other) noexcept
{
    if (this != &other) {
        ArrayFileStream dropped(static_cast<ArrayFileStream&&>(*this));
        fd_ = other.fd_;
        status_ = other.status_;
        other.fd_ = -1;
        other.status_ = ArrayFileStatus{streamNotOpen};
    }
    return *this;
}

}  // namespace conicarr
