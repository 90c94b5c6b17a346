// The real conicarr, run in a fresh directory: its console text, its file,
// and what it does when the file or the console cannot be written.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <conicarr/conic_tables.h>
#include "program_runner.h"
#include "table_checks.h"

namespace fs = std::filesystem;

using namespace conicarr;

namespace {

constexpr std::size_t arrayBytes = 2 * tableCells;

const std::string consoleHead = "The Quellith V1.00.\n\nComputing...  Wait a Minute...\n";
const std::string dotsLine = std::string(2048, '.') + "\n";
const std::string savedConsole = consoleHead + dotsLine + "Make conic header file..Array saved.\n";
const std::string failedConsole = consoleHead + dotsLine + "Make conic header file..\n";

std::span<const std::uint8_t> bytesOf(const std::string& s, std::size_t offset, std::size_t size)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()) + offset, size};
}

// The file's first 128,000 bytes are exactly the tables.
void expectTables(const std::string& file)
{
    ASSERT_GE(file.size(), arrayBytes);
    EXPECT_EQ(crc32Of(bytesOf(file, 0, tableCells)), angleTableCrc);
    EXPECT_EQ(crc32Of(bytesOf(file, tableCells, tableCells)), depthTableCrc);
    EXPECT_EQ(0, std::memcmp(file.data(), builtTables().angle, tableCells));
    EXPECT_EQ(0, std::memcmp(file.data() + tableCells, builtTables().depth, tableCells));
}

RunOptions asNobody()
{
    RunOptions options;
    options.unprivileged = true;
    return options;
}

RunOptions withFileSizeLimit(rlim_t bytes)
{
    RunOptions options;
    options.fileSizeLimit = bytes;
    return options;
}

std::vector<std::string> entriesOf(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(ConicarrRun, PrintsFiveLinesAndSavesTheTables)
{
    ScratchDir dir;
    const RunResult run = runProgram(dir.path);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, savedConsole);
    EXPECT_EQ(run.out.size(), 2138u);
    EXPECT_EQ(run.err, "");

    const fs::path file = dir.path / "conicarr.arr";
    const std::string bytes = readFile(file);
    EXPECT_EQ(bytes.size(), arrayBytes);
    expectTables(bytes);
    // The depth table's first and last cells sit at offsets 64,000 and 127,999.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[64000]), builtTables().depth[cellIndex(0, 0)]);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[127999]), builtTables().depth[cellIndex(319, 199)]);
    EXPECT_EQ(entriesOf(dir.path), std::vector<std::string>{"conicarr.arr"});

    const auto perms = fs::status(file).permissions();
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<mode_t>(perms), static_cast<mode_t>(0644 & ~mask));
}

TEST(ConicarrRun, ArgumentsChangeNothing)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                std::vector<std::string>{"-o", "x", "y.arr"}}) {
        ScratchDir dir;
        RunOptions options;
        options.args = args;
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, savedConsole);
        expectTables(readFile(dir.path / "conicarr.arr"));
        EXPECT_EQ(entriesOf(dir.path), std::vector<std::string>{"conicarr.arr"});
    }
}

// An existing file is opened without truncation: a longer one keeps its
// tail, a shorter one grows to exactly 128,000 bytes.
TEST(ConicarrRun, ExistingFileIsOverwrittenInPlace)
{
    struct Case { const char* name; std::string before; std::size_t sizeAfter; };
    const std::string tail = "the tail that stays";
    const Case cases[] = {
        {"shorter", std::string(1000, 'x'), arrayBytes},
        {"exact", std::string(arrayBytes, '\r'), arrayBytes},
        {"longer", std::string(arrayBytes, '\n') + tail, arrayBytes + tail.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", c.before);
        const RunResult run = runProgram(dir.path);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, savedConsole);
        const std::string after = readFile(dir.path / "conicarr.arr");
        EXPECT_EQ(after.size(), c.sizeAfter);
        expectTables(after);
        EXPECT_EQ(after.substr(arrayBytes), c.before.substr(std::min(c.before.size(), arrayBytes)));
    }
}

// When nothing can be saved the run still goes to its end, the last line
// says nothing was saved, one line on standard error says why, and an
// existing file is left as it was.
TEST(ConicarrRun, ReportsAFileThatCannotBeSaved)
{
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& dir);
        int error;
        RunOptions options;
        std::vector<std::string> entriesAfter;
    };
    const std::string oldContents = "an earlier array";
    static std::string oldFile;
    oldFile = oldContents;
    const Case cases[] = {
        {"write-protected file",
         [](const fs::path& d) {
             writeFile(d / "conicarr.arr", oldFile);
             fs::permissions(d / "conicarr.arr", fs::perms::owner_read | fs::perms::group_read |
                                                     fs::perms::others_read);
         },
         EACCES, asNobody(), {"conicarr.arr"}},
        {"directory of that name", [](const fs::path& d) { fs::create_directory(d / "conicarr.arr"); },
         EISDIR, {}, {"conicarr.arr"}},
        {"directory without write permission",
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::owner_write | fs::perms::group_write |
                                    fs::perms::others_write, fs::perm_options::remove);
         },
         EACCES, asNobody(), {}},
        {"full disk", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "conicarr.arr"); },
         ENOSPC, {}, {"conicarr.arr"}},
        {"file size limit inside the second table", [](const fs::path&) {}, EFBIG,
         withFileSizeLimit(100000), {"conicarr.arr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        c.prepare(dir.path);
        const RunResult run = runProgram(dir.path, c.options);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, failedConsole);
        EXPECT_EQ(run.err, std::string("conicarr: conicarr.arr: ") + std::strerror(c.error) + "\n");
        EXPECT_EQ(entriesOf(dir.path), c.entriesAfter);
        if (c.error == EACCES && !c.entriesAfter.empty()) {
            EXPECT_EQ(readFile(dir.path / "conicarr.arr"), oldContents);
        }
        if (c.error == EFBIG) {
            EXPECT_EQ(fs::file_size(dir.path / "conicarr.arr"), 100000u);
        }
    }
}

// A created file is exactly 0644 under any umask that leaves those bits.
TEST(ConicarrRun, CreatesTheFileWithMode0644)
{
    ScratchDir dir;
    RunOptions options;
    options.umask = 0;
    const RunResult run = runProgram(dir.path, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(static_cast<mode_t>(fs::status(dir.path / "conicarr.arr").permissions()), 0644u);
}

// The same kind of ELF program as this test: one a preloaded library can
// reach (not a 32-bit build, nor one run through qemu or a script).
bool isNativeProgram(const fs::path& program)
{
    const std::string ours = readFile("/proc/self/exe").substr(0, 20);
    const std::string theirs = readFile(program).substr(0, 20);
    return ours.size() == 20 && theirs.size() == 20 && theirs.starts_with("\x7f" "ELF") &&
           ours.compare(4, 2, theirs, 4, 2) == 0 && ours.compare(18, 2, theirs, 18, 2) == 0;
}

// A close that fails, the last word a network file system may have on a
// lost write, is a failed save like any other.
TEST(ConicarrRun, ReportsACloseThatFails)
{
    if (!isNativeProgram(programPath()))
        GTEST_SKIP() << programPath() << " is not a native program a library can be preloaded into";
    ScratchDir dir;
    RunOptions options;
    options.environment = {std::string("LD_PRELOAD=") + CLOSE_FAILS_WITH_EIO,
                           "ASAN_OPTIONS=verify_asan_link_order=0"};
    const RunResult run = runProgram(dir.path, options);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, failedConsole);
    EXPECT_EQ(run.err, std::string("conicarr: conicarr.arr: ") + std::strerror(EIO) + "\n");
}

// Whatever becomes of standard output, the file is saved and the run ends
// with status 0.
TEST(ConicarrRun, SavesTheTablesWhenStandardOutputFails)
{
    for (const StdoutTarget target :
         {StdoutTarget::Closed, StdoutTarget::DevFull, StdoutTarget::BrokenPipe}) {
        SCOPED_TRACE(static_cast<int>(target));
        ScratchDir dir;
        RunOptions options;
        options.stdoutTarget = target;
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "");
        const std::string file = readFile(dir.path / "conicarr.arr");
        EXPECT_EQ(file.size(), arrayBytes);
        expectTables(file);
    }
}

// With standard output on a pipe that has room for exactly the text before
// a given write, the program stops at that write: what the pipe and the
// directory hold then is what they hold at that point of the run. That the
// program stops right after the first dot shows the dots go out one by one.
TEST(ConicarrRun, WritesAtOnceAndKeepsTheFileEmptyUntilTheSave)
{
    struct Case { const char* name; std::size_t textBefore; };
    for (const Case c : {Case{"at the banner", 0}, Case{"at the second dot", consoleHead.size() + 1},
                         Case{"before the save", consoleHead.size() + dotsLine.size()}}) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        const int capacity = fcntl(fds[1], F_SETPIPE_SZ, 4096);
        ASSERT_GT(capacity, 0);
        const std::string filler(static_cast<std::size_t>(capacity) - c.textBefore, '#');
        ASSERT_EQ(write(fds[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));

        const pid_t pid = startProgram(dir.path, fds[1]);
        close(fds[1]);
        ASSERT_GT(pid, 0);
        const fs::path file = dir.path / "conicarr.arr";
        // Wait until the program sleeps on the full pipe.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string state = readFile("/proc/" + std::to_string(pid) + "/stat");
            const auto close = state.rfind(')');
            if (close != std::string::npos && state.compare(close + 2, 1, "S") == 0 && fs::exists(file))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program did not wait on its output";
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(fs::exists(file) ? fs::file_size(file) : 1u, 0u);

        // One read takes all the pipe holds while the program waits.
        std::string out(8192, '\0');
        const ssize_t held = read(fds[0], out.data(), out.size());
        ASSERT_GE(held, 0);
        out.resize(static_cast<std::size_t>(held));
        EXPECT_EQ(out, filler + savedConsole.substr(0, c.textBefore));
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(out, filler + savedConsole);
        expectTables(readFile(file));
    }
}

}  // namespace
