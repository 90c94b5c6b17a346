// Writing a file that is either whole or absent: it is written under a
// temporary name in its own directory and renamed into place once complete.
// On a failure, or on any signal that would end the process while it is
// being written, nothing is left at either name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

// Why a file was not written: the errno of the call that failed, or 0 with
// a message of the encoder's own.
struct WriteFailure {
    int error = 0;
    std::string message;
    bool inDirectory = false;  // the directory refused the new file
};

// Writes the file's contents to an open stream; on failure returns false
// with the reason in failure, taken where the failure happened.
using Encoder = std::function<bool(std::FILE* file, WriteFailure& failure)>;

// The failure of a write to file that just fell short: its errno, which the
// stream's failed state vouches for, or else message.
WriteFailure writeFailure(std::FILE* file, int error, const std::string& message);

// Installs the handlers that remove the temporary file on each of the
// signals of fatalSignalSet, and then end the process as the signal itself
// would.
void removeTemporaryFileOnSignals();

// Writes path through encode; permission bits 0666 less the umask, as for
// any new file. True on success; otherwise failure says why.
bool writeWholeFile(const std::filesystem::path& path, const Encoder& encode, WriteFailure& failure);
