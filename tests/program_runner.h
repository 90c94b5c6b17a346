// Runs the real conicarr in a directory of its own and collects what it did.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

// A fresh directory under the system's temporary one, removed with its
// contents when the object goes.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

enum class StdoutTarget { File, Closed, DevFull, BrokenPipe };

struct RunOptions {
    std::filesystem::path program;  // empty: programPath()
    std::vector<std::string> args;
    StdoutTarget stdoutTarget = StdoutTarget::File;
    // Non-empty: standard output goes to this file instead (relative to the
    // program's directory), opened for writing and created when missing but
    // never truncated, as `>>` or `1<>` would; RunResult::out is then empty.
    std::filesystem::path stdoutFile;
    bool stderrClosed = false;  // standard error closed rather than captured; RunResult::err is then empty
    bool unprivileged = false;  // as root, run as nobody so permission bits hold
    rlim_t fileSizeLimit = RLIM_INFINITY;
    std::filesystem::path stdinFile;       // empty: the test's own standard input
    int umask = -1;                        // -1: the test's own
    std::vector<std::string> environment;  // NAME=value, added to the test's own
    std::vector<int> ignoredSignals;       // ignored in the program; every other signal at its default
};

struct RunResult {
    int exitStatus = -1;   // -1 unless the program exited normally
    int endingSignal = 0;  // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// The program under test: $CONICARR_BINARY, or the one this build made.
// One built for another machine runs under $CONICARR_EMULATOR, the command
// of qemu-user with its options ("qemu-aarch64 -L /usr/aarch64-linux-gnu"),
// split at its spaces.
std::filesystem::path programPath();

// A library this build made to be preloaded (builtPath), as built for the
// program under test: the one of the same name in $CONICARR_PRELOAD_DIR
// when that is set, as it is for a program built for another machine;
// otherwise builtPath, where the program is of this test's own kind; ""
// where there is none the program can load.
std::string preloadFor(const std::filesystem::path& builtPath);

// Runs the program to its end with dir as its current directory.
RunResult runProgram(const std::filesystem::path& dir, const RunOptions& options = {});

// Starts the program (options.program and options.args) with its standard
// output on fd and its standard error on /dev/null; returns its pid.
pid_t startProgram(const std::filesystem::path& dir, int stdoutFd, const RunOptions& options = {});

std::string readFile(const std::filesystem::path& path);
// The names in a directory, its subdirectories' included, not their contents.
std::set<std::string> entriesOf(const std::filesystem::path& dir);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
