// The Microsoft C runtime's file layer: binary mode, so that every byte of
// a table, 10 and 13 among them, is stored as it is.
#include "host/file_access.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
// NOMINMAX and WIN32_LEAN_AND_MEAN come from the build (conicarr_options).
#include <windows.h>

namespace conicarr::detail {

// No FIFO or socket can stand in a directory here, so notAFile stays false.
int openForUpdate(const char* path, bool& notAFile)
{
    notAFile = false;
    // Without _O_TRUNC an existing file keeps its length. Read and write
    // permission is what 0644 comes to here: an ordinary file.
    return _open(path, _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int openForReading(const char* path)
{
    return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// The runtime takes an unsigned count; larger blocks go in several calls.
long writeSome(int fd, const void* data, std::size_t size)
{
    return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

long readSome(int fd, void* data, std::size_t size)
{
    return _read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

int closeFile(int fd)
{
    return _close(fd);
}

// No file size limit here, and a full disk is a write that falls short, as
// it always was.
int reserveFile(int, std::size_t)
{
    return 0;
}

namespace {

// The file's id and times, for a handle whose volume cannot be named: wine
// gives a handle it made from a Unix descriptor (standard output redirected
// by a Unix shell) no volume, so GetFileInformationByHandle fails on it,
// while the id (the inode) and the times are still there. The volume, where
// known, must agree, and the times stand in for it where not.
bool sameIdAndTimes(HANDLE handle, HANDLE other)
{
    FILE_ID_INFO a;
    FILE_ID_INFO b;
    FILE_BASIC_INFO aTimes;
    FILE_BASIC_INFO bTimes;
    if (!GetFileInformationByHandleEx(handle, FileIdInfo, &a, sizeof a) ||
        !GetFileInformationByHandleEx(other, FileIdInfo, &b, sizeof b) ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &aTimes, sizeof aTimes) ||
        !GetFileInformationByHandleEx(other, FileBasicInfo, &bTimes, sizeof bTimes))
        return false;
    const bool volumesAgree = a.VolumeSerialNumber == b.VolumeSerialNumber || a.VolumeSerialNumber == 0 ||
                              b.VolumeSerialNumber == 0;
    return volumesAgree && std::memcmp(&a.FileId, &b.FileId, sizeof a.FileId) == 0 &&
           aTimes.CreationTime.QuadPart == bTimes.CreationTime.QuadPart &&
           aTimes.LastWriteTime.QuadPart == bTimes.LastWriteTime.QuadPart &&
           aTimes.ChangeTime.QuadPart == bTimes.ChangeTime.QuadPart;
}

}  // namespace

bool sameFile(int fd, int other)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    const auto otherHandle = reinterpret_cast<HANDLE>(_get_osfhandle(other));
    // An invalid handle's type is FILE_TYPE_UNKNOWN.
    if (GetFileType(handle) != FILE_TYPE_DISK || GetFileType(otherHandle) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    if (GetFileInformationByHandle(handle, &a) && GetFileInformationByHandle(otherHandle, &b))
        return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
               a.nFileIndexLow == b.nFileIndexLow;
    return sameIdAndTimes(handle, otherHandle);
}

}  // namespace conicarr::detail
