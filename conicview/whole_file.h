// Writing a file that is either whole or absent: it is written under a
// temporary name in its own directory and renamed into place once complete.
// On a failure, or on SIGINT, SIGTERM or SIGHUP while it is being written,
// nothing is left at either name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

// Why a file was not written: the errno, or 0 with the encoder's message.
struct WriteFailure {
    int error = 0;
    std::string message;
    bool inDirectory = false;  // the directory refused the new file
};

// Writes the file's contents to an open stream; on failure returns false
// with errno set, or with message set when the encoder itself failed.
using Encoder = std::function<bool(std::FILE* file, std::string& message)>;

// Installs the handlers that remove the temporary file on those signals and
// then end the process as the signal itself would, so its status says so.
void removeTemporaryFileOnSignals();

// Writes path through encode; permission bits 0666 less the umask, as for
// any new file. True on success; otherwise failure says why.
bool writeWholeFile(const std::filesystem::path& path, const Encoder& encode, WriteFailure& failure);
