// Files that are all whole or all absent: each is written under a temporary
// name in the directory, and only once every one is complete are they all
// renamed into place. On a failure, or on any signal that would end the
// process meanwhile, none is left at either name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct OutputFile {
    std::string name;  // in the directory
    std::string bytes;
};

// Why the files were not written: the errno, and the name to report it
// with (the directory's, when it refused a new file).
struct OutputFailure {
    std::string name;
    int error = 0;
};

// The most files one call writes.
inline constexpr std::size_t maxOutputFiles = 512;

// Installs the handlers that remove the temporary files on each of the
// signals of fatalSignalSet, and then end the process as the signal itself
// would.
void removeTemporariesOnSignals();

// Writes the files into dir (empty: the current directory), permission bits
// 0666 less the umask. True on success; otherwise failure says why.
bool writeFilesWhole(const std::filesystem::path& dir, const std::vector<OutputFile>& files, OutputFailure& failure);

// Writes all of bytes to an open descriptor (standard output, a device);
// returns 0 or the errno of the write that failed.
int writeAll(int fd, const std::string& bytes);
