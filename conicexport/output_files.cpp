#include "output_files.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fatal_signals.h"

namespace {

// The temporary files being written, for the signal handler: the directory
// they are in and their names there. A name is recorded and the count
// raised, and the count lowered, only while the signals are blocked, so the
// handler never sees a name half made.
int pendingDirectory = -1;
std::array<std::array<char, 256>, maxOutputFiles> pendingNames;
volatile std::sig_atomic_t pendingCount = 0;

extern "C" void removePendingAndDie(int sig)
{
    // Only async-signal-safe calls: unlinkat, and those of dieOfSignal.
    for (int i = 0; i < pendingCount; ++i)
        unlinkat(pendingDirectory, pendingNames[static_cast<std::size_t>(i)].data(), 0);
    dieOfSignal(sig);
}

mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Creates the temporary file for name and records it; the descriptor, or -1
// with errno.
int createPending(const std::filesystem::path& dir, const std::string& name)
{
    const std::string hidden = "." + name + ".XXXXXX";
    if (hidden.size() >= pendingNames[0].size()) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::string pattern = (dir / hidden).string();
    const FatalSignalsHeld held;
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
        const std::string made = pattern.substr(pattern.size() - hidden.size());
        std::memcpy(pendingNames[static_cast<std::size_t>(pendingCount)].data(), made.c_str(), made.size() + 1);
        pendingCount = pendingCount + 1;
    }
    return fd;
}

// Renames every temporary file into place, or removes them all. Returns the
// errno of a failed rename, or 0.
int settlePending(const std::vector<OutputFile>& files, bool keep)
{
    const FatalSignalsHeld held;
    int error = 0;
    for (int i = 0; keep && error == 0 && i < pendingCount; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        if (renameat(pendingDirectory, pendingNames[n].data(), pendingDirectory, files[n].name.c_str()) != 0)
            error = errno;
    }
    for (int i = 0; i < pendingCount; ++i)
        unlinkat(pendingDirectory, pendingNames[static_cast<std::size_t>(i)].data(), 0);
    pendingCount = 0;
    return error;
}

}  // namespace

int writeAll(int fd, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

void removeTemporariesOnSignals()
{
    onFatalSignals(removePendingAndDie);
}

bool writeFilesWhole(const std::filesystem::path& dir, const std::vector<OutputFile>& files, OutputFailure& failure)
{
    const std::string dirName = dir.empty() ? std::string(".") : dir.string();
    if (files.size() > maxOutputFiles) {
        failure = {dirName, EMFILE};
        return false;
    }
    pendingDirectory = open(dirName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pendingDirectory < 0) {
        failure = {dirName, errno};
        return false;
    }
    const mode_t mode = newFileMode();
    bool written = true;
    for (const OutputFile& file : files) {
        const int fd = createPending(dir, file.name);
        if (fd < 0) {
            failure = {dirName, errno};
            written = false;
            break;
        }
        // Through stdio, as any program writes a file, so that a test can
        // stop the process in the middle of it.
        std::FILE* stream = fdopen(fd, "wb");
        if (stream == nullptr) {
            failure = {(dir / file.name).string(), errno};
            close(fd);
            written = false;
            break;
        }
        errno = 0;
        bool ok = std::fwrite(file.bytes.data(), 1, file.bytes.size(), stream) == file.bytes.size() &&
                  std::fflush(stream) == 0 && fchmod(fd, mode) == 0;
        int error = errno;
        if (std::fclose(stream) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (!ok) {
            failure = {(dir / file.name).string(), error != 0 ? error : EIO};
            written = false;
            break;
        }
    }
    const int renameError = settlePending(files, written);
    close(pendingDirectory);
    pendingDirectory = -1;
    if (written && renameError != 0) {
        failure = {dirName, renameError};
        written = false;
    }
    return written;
}
