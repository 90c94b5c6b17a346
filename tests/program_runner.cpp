/*
 * Runs a program in a forked child and hands back its exit status, ending signal and output. The
 * parent resolves paths, creates capture files and opens descriptors before the fork; the child
 * redirects its streams, applies limits, drops privileges and ends in execProgram, which never
 * returns. Setup that fails in the child shows up as an exit status: 125 for dropping privileges,
 * 126 for standard input or the working directory, 127 for the exec itself. runProgram waits and
 * reads the capture files back, while startProgram returns at once and leaves the waiting to its
 * caller.
 */
#include "program_runner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr uid_t nobodyId = 65534;

// The command $CONICARR_EMULATOR names, split at its spaces: qemu-user's,
// with its options, for a program under test built for another machine.
std::vector<std::string> emulatorCommand()
{
    std::vector<std::string> words;
    const char* command = std::getenv("CONICARR_EMULATOR");
    std::string word;
    // An unset variable reads as "", which gives an empty list, and execProgram takes that as
    // running natively. Runs of spaces yield no empty words: "qemu  -L /x" becomes "qemu", "-L",
    // "/x".
    for (const char* c = command ? command : ""; *c != '\0'; ++c) {
        if (*c != ' ')
            word += *c;
        else if (!word.empty())
            words.push_back(std::exchange(word, {}));
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Runs in the child; program is resolved before the fork, as the child
// changes directory. The program under test runs under emulator when that
// is not empty; a library to preload into it is then for the guest's
// loader, which qemu's -E sets, not for the emulator's own.
[[noreturn]] void execProgram(const std::string& program, const fs::path& dir, const RunOptions& options,
                              const std::vector<std::string>& emulator = {})
{
    const std::vector<std::string>& args = options.args;
    // Opened before the chdir below, so a relative stdinFile is resolved against the test's
    // directory, not dir.
    if (!options.stdinFile.empty()) {
        const int in = open(options.stdinFile.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, STDIN_FILENO) < 0)
            _exit(126);
    }
    // No core files from a test's SIGQUIT.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (options.umask >= 0)
        umask(static_cast<mode_t>(options.umask));
    // With emulator {"qemu-aarch64"} and LD_PRELOAD=/p.so in the environment, the final argument
    // list is qemu-aarch64 -E LD_PRELOAD=/p.so, then the program's path and its arguments.
    std::vector<std::string> guestSettings;
    for (const std::string& variable : options.environment) {
        // putenv keeps the pointer rather than a copy; the strings belong to options, which
        // outlives the exec.
        if (!emulator.empty() && variable.starts_with("LD_PRELOAD="))
            guestSettings.insert(guestSettings.end(), {"-E", variable});
        else
            putenv(const_cast<char*>(variable.c_str()));
    }
    // The signals' default actions, whatever the test runner inherited.
    for (const int sig :
         {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF})
        std::signal(sig, SIG_DFL);
    // Must follow the reset above, which would undo it for a signal in both lists. An ignored
    // signal stays ignored across exec.
    for (const int sig : options.ignoredSignals)
        std::signal(sig, SIG_IGN);
    if (chdir(dir.c_str()) != 0)
        _exit(126);
    std::string name = fs::path(program).filename().string();
    std::vector<char*> argv;
    for (const std::string& word : emulator)
        argv.push_back(const_cast<char*>(word.c_str()));
    for (const std::string& word : guestSettings)
        argv.push_back(const_cast<char*>(word.c_str()));
    // Run natively, the program sees its bare file name as argv[0]; an emulator needs the path to
    // find the file it loads.
    argv.push_back(emulator.empty() ? name.data() : const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The program is given by path, while the emulator may be a bare command name that execvp
    // looks up in PATH.
    if (emulator.empty())
        execv(program.c_str(), argv.data());
    else
        execvp(argv[0], argv.data());
    // Reached only when the exec failed. _exit skips the exit handlers and buffered output the
    // child copied from the test runner.
    _exit(127);
}

// Close-on-exec keeps these descriptors out of the program; the copies dup2 makes onto the
// standard streams lack the flag and stay open. The mode matters only with O_CREAT.
int openForChild(const fs::path& path, int flags)
{
    return open(path.c_str(), flags | O_CLOEXEC, 0600);
}

}  // namespace

ScratchDir::ScratchDir()
{
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    std::string pattern = (fs::temp_directory_path() / "conicarr-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
    // Reachable by the unprivileged user some cases run as.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

ScratchDir::~ScratchDir()
{
    // The error_code overloads keep the destructor from throwing. Owner permissions are added back
    // first, since a test may have taken them from the directory, and removal needs them.
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
}

namespace {

// The same kind of ELF program as this test: one a library this build made
// can be preloaded into (not a 32-bit build, nor one run through qemu or a
// script).
bool isNativeProgram(const fs::path& program)
{
    // The first 20 bytes of an ELF header reach through the machine field: bytes 4 and 5 give the
    // word size and byte order, 18 and 19 the machine. A shorter or unreadable file fails the size
    // test.
    const std::string ours = readFile("/proc/self/exe").substr(0, 20);
    const std::string theirs = readFile(program).substr(0, 20);
    return ours.size() == 20 && theirs.size() == 20 &&
           theirs.starts_with(
               "\x7f"
               "ELF") &&
           ours.compare(4, 2, theirs, 4, 2) == 0 && ours.compare(18, 2, theirs, 18, 2) == 0;
}

}  // namespace

std::string preloadFor(const fs::path& builtPath)
{
    const char* dir = std::getenv("CONICARR_PRELOAD_DIR");
    if (dir != nullptr && *dir != '\0')
        return (fs::path(dir) / builtPath.filename()).string();
    return isNativeProgram(programPath()) ? builtPath.string() : "";
}

fs::path programPath()
{
    const char* override = std::getenv("CONICARR_BINARY");
    // A variable set to the empty string counts as unset.
    const fs::path program = override && *override ? fs::path(override) : fs::path(CONICARR_BUILT_BINARY);
    if (access(program.c_str(), X_OK) != 0)
        throw std::runtime_error("no program to test at " + program.string());
    return program;
}

RunResult runProgram(const fs::path& dir, const RunOptions& options)
{
    // Capture files live beside dir, so the program's directory holds only
    // what the program made.
    ScratchDir capture;
    const fs::path outPath = capture.path / "stdout";
    const fs::path errPath = capture.path / "stderr";
    const int outFd = openForChild(outPath, O_WRONLY | O_CREAT | O_TRUNC);
    const int errFd = openForChild(errPath, O_WRONLY | O_CREAT | O_TRUNC);
    int pipeFds[2] = {-1, -1};
    // With the read end closed before the fork, no process holds it, so the program's first write
    // raises SIGPIPE, or fails with EPIPE where that signal is ignored.
    if (options.stdoutTarget == StdoutTarget::BrokenPipe && pipe2(pipeFds, O_CLOEXEC) == 0)
        close(pipeFds[0]);  // nobody will ever read
    if (outFd < 0 || errFd < 0)
        throw std::runtime_error("cannot open capture files");

    // Without root there is nothing to drop, and the program runs as the current user.
    const bool dropPrivileges = options.unprivileged && geteuid() == 0;
    std::string program = options.program.empty() ? programPath().string() : options.program.string();
    // A program named in the options runs directly, even when an emulator is set.
    const std::vector<std::string> emulator = options.program.empty() ? emulatorCommand() : std::vector<std::string>{};
    if (dropPrivileges) {
        // The build tree may lie where the unprivileged user cannot reach.
        const fs::path copy = capture.path / fs::path(program).filename();
        fs::copy_file(program, copy);
        fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        program = copy.string();
    }
    int ownStdoutFd = -1;
    if (!options.stdoutFile.empty()) {
        // dir / an absolute path is that path.
        ownStdoutFd = openForChild(dir / options.stdoutFile, O_WRONLY | O_CREAT);
        if (ownStdoutFd < 0)
            throw std::runtime_error("cannot open " + options.stdoutFile.string());
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (ownStdoutFd >= 0)
            dup2(ownStdoutFd, STDOUT_FILENO);
        else
            switch (options.stdoutTarget) {
            case StdoutTarget::File:
                dup2(outFd, STDOUT_FILENO);
                break;
            case StdoutTarget::Closed:
                close(STDOUT_FILENO);
                break;
            case StdoutTarget::DevFull:
                dup2(openForChild("/dev/full", O_WRONLY), STDOUT_FILENO);
                break;
            case StdoutTarget::BrokenPipe:
                dup2(pipeFds[1], STDOUT_FILENO);
                break;
            }
        if (options.stderrClosed)
            close(STDERR_FILENO);
        else
            dup2(errFd, STDERR_FILENO);
        // Set after the capture files are open; a write past the limit raises SIGXFSZ, which
        // execProgram puts back to its default action.
        if (options.fileSizeLimit != RLIM_INFINITY) {
            const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The groups go first, as giving up the root user ID also gives up the right to change
        // them. execProgram then opens stdinFile and enters dir as nobody, so both must be
        // accessible to that user.
        if (dropPrivileges && (setgroups(0, nullptr) != 0 || setgid(nobodyId) != 0 || setuid(nobodyId) != 0))
            _exit(125);
        execProgram(program, dir, options, emulator);
    }
    // The child has its own copies. Closing these before the fork check means a failed fork leaves
    // none of them open.
    close(outFd);
    close(errFd);
    if (ownStdoutFd >= 0)
        close(ownStdoutFd);
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
    if (pid < 0)
        throw std::runtime_error("fork failed");

    int status = 0;
    waitpid(pid, &status, 0);
    RunResult result;
    // A program that returns 3 gives exitStatus 3 and endingSignal 0; one killed by SIGPIPE gives
    // -1 and 13.
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.endingSignal = WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

// The caller must wait for the returned pid, which is -1 when the fork failed, and still owns
// stdoutFd. Of the options, the stdout target and file, stderrClosed, unprivileged and
// fileSizeLimit are not consulted here.
pid_t startProgram(const fs::path& dir, int stdoutFd, const RunOptions& options)
{
    const std::string program = options.program.empty() ? programPath().string() : options.program.string();
    const std::vector<std::string> emulator = options.program.empty() ? emulatorCommand() : std::vector<std::string>{};
    const int nullFd = openForChild("/dev/null", O_WRONLY);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(stdoutFd, STDOUT_FILENO);
        dup2(nullFd, STDERR_FILENO);
        execProgram(program, dir, options, emulator);
    }
    close(nullFd);
    return pid;
}

// A file that cannot be opened reads as an empty string, which isNativeProgram relies on.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> entriesOf(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    // Replaces any earlier contents. The temporary stream closes at the end of this statement, so
    // the bytes can be read back straight afterwards.
    std::ofstream(path, std::ios::binary) << bytes;
}
