#include "whole_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "fatal_signals.h"

namespace {

// The temporary file being written, for the signal handler. The name is set
// and the flag raised, and the flag lowered, only while the signals are
// blocked, so the handler never sees a name half made, nor one that mkstemp
// tried and found taken by another file.
std::array<char, 4096> pendingName;
volatile std::sig_atomic_t pending = 0;

extern "C" void removePendingAndDie(int sig)
{
    // Only async-signal-safe calls: unlink, and those of dieOfSignal.
    if (pending)
        unlink(pendingName.data());
    dieOfSignal(sig);
}

// The permission bits a newly created file would get: 0666 less the umask.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool fail(WriteFailure& failure, int error, const std::string& message = "")
{
    failure.error = error;
    failure.message = message;
    return false;
}

// Creates the temporary file and records its name for the handler.
int createPending(const std::string& pattern)
{
    const FatalSignalsHeld held;
    std::memcpy(pendingName.data(), pattern.c_str(), pattern.size() + 1);
    const int fd = mkstemp(pendingName.data());
    pending = fd >= 0;
    return fd;
}

// Renames the temporary file into place, or removes it; either way the
// handler no longer has anything to remove. Returns the errno of a failed
// rename, or 0.
int settlePending(const std::filesystem::path& path, bool keep)
{
    const FatalSignalsHeld held;
    int error = 0;
    if (keep && rename(pendingName.data(), path.c_str()) != 0)
        error = errno;
    if (!keep || error != 0)
        unlink(pendingName.data());
    pending = 0;
    return error;
}

}  // namespace

WriteFailure writeFailure(std::FILE* file, int error, const std::string& message)
{
    WriteFailure failure;
    if (std::ferror(file) && error != 0)
        failure.error = error;
    else
        failure.message = message;
    return failure;
}

void removeTemporaryFileOnSignals()
{
    onFatalSignals(removePendingAndDie);
}

bool writeWholeFile(const std::filesystem::path& path, const Encoder& encode, WriteFailure& failure)
{
    const std::filesystem::path dir = path.parent_path();
    std::string hidden = ".";
    hidden += path.filename().string();
    hidden += ".XXXXXX";
    const std::string pattern = (dir / hidden).string();
    if (pattern.size() >= pendingName.size()) {
        failure.inDirectory = true;
        return fail(failure, ENAMETOOLONG);
    }
    const int fd = createPending(pattern);
    if (fd < 0) {
        failure.inDirectory = true;
        return fail(failure, errno);
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        settlePending(path, false);
        return fail(failure, error);
    }

    // The first failure is the one reported; the file is closed in any case.
    bool written = encode(file, failure);
    if (written && (std::fflush(file) != 0 || fchmod(fd, newFileMode()) != 0)) {
        written = false;
        failure = WriteFailure{errno, "", false};
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        failure = WriteFailure{errno, "", false};
    }
    const int renameError = settlePending(path, written);
    if (written && renameError == 0)
        return true;
    if (written)
        return fail(failure, renameError);
    if (failure.error == 0 && failure.message.empty())
        failure.message = "the encoder failed and gave no reason";
    return false;
}
