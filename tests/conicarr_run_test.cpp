// The real conicarr, run in a fresh directory: its console text, its file,
// and what it does when the file or the console cannot be written.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/ioctl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
    EXPECT_EQ(entriesOf(dir.path), std::set<std::string>{"conicarr.arr"});

    const auto perms = fs::status(file).permissions();
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<mode_t>(perms), static_cast<mode_t>(0644 & ~mask));
}

TEST(ConicarrRun, ArgumentsChangeNothing)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"-o", "x", "y.arr"}}) {
        ScratchDir dir;
        RunOptions options;
        options.args = args;
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, savedConsole);
        expectTables(readFile(dir.path / "conicarr.arr"));
        EXPECT_EQ(entriesOf(dir.path), std::set<std::string>{"conicarr.arr"});
    }
}

// An existing file is opened without truncation: a longer one keeps its
// tail, a shorter one grows to exactly 128,000 bytes.
TEST(ConicarrRun, ExistingFileIsOverwrittenInPlace)
{
    struct Case {
        const char* name;
        std::string before;
        std::size_t sizeAfter;
    };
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
        std::set<std::string> entriesAfter;
    };
    const std::string oldContents = "an earlier array";
    static std::string oldFile;
    oldFile = oldContents;
    const Case cases[] = {
        {"write-protected file",
         [](const fs::path& d) {
             writeFile(d / "conicarr.arr", oldFile);
             fs::permissions(d / "conicarr.arr",
                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         EACCES,
         asNobody(),
         {"conicarr.arr"}},
        {"directory of that name",
         [](const fs::path& d) { fs::create_directory(d / "conicarr.arr"); },
         EISDIR,
         {},
         {"conicarr.arr"}},
        {"directory without write permission",
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
         },
         EACCES,
         asNobody(),
         {}},
        {"full disk",
         [](const fs::path& d) { fs::create_symlink("/dev/full", d / "conicarr.arr"); },
         ENOSPC,
         {},
         {"conicarr.arr"}},
        {"file size limit short of the tables",
         [](const fs::path&) {},
         EFBIG,
         withFileSizeLimit(100000),
         {"conicarr.arr"}},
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
            EXPECT_EQ(fs::file_size(dir.path / "conicarr.arr"), 0u);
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

// A close that fails, the last word a network file system may have on a
// lost write, is a failed save like any other. When a write failed first,
// that failure is the one reported: the disk filled up, and the close's
// error only follows from it.
TEST(ConicarrRun, ReportsACloseThatFails)
{
    const std::string closeFails = preloadFor(CLOSE_FAILS_WITH_EIO);
    const std::string betweenTables = preloadFor(BETWEEN_TABLES);
    if (closeFails.empty() || betweenTables.empty())
        GTEST_SKIP() << programPath() << " is not a native program, and CONICARR_PRELOAD_DIR names no library for it";
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        int error;
    };
    const Case cases[] = {
        {"the close alone", {"LD_PRELOAD=" + closeFails}, EIO},
        {"the depth table's write, then the close",
         {"LD_PRELOAD=" + closeFails + ":" + betweenTables, "BETWEEN_TABLES_ERROR=" + std::to_string(ENOSPC)},
         ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        RunOptions options;
        options.environment = c.environment;
        options.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, failedConsole);
        EXPECT_EQ(run.err, std::string("conicarr: conicarr.arr: ") + std::strerror(c.error) + "\n");
    }
}

// Writes that fall short or are interrupted, as a pipe, a network file
// system, a console or a signal may make them: the run writes on until each
// is whole, and the console and the file get every byte.
TEST(ConicarrRun, WritesWholeThroughShortAndInterruptedWrites)
{
    const std::string preload = preloadFor(SHORT_WRITES);
    if (preload.empty())
        GTEST_SKIP() << programPath() << " is not a native program, and CONICARR_PRELOAD_DIR names no library for it";
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        int fewestTouched;  // writes the shim must have cut or interrupted
    };
    const Case cases[] = {
        // Each 64,000-byte table takes 16 writes, of which 15 are cut.
        {"every write cut to 4,096 bytes", {}, 30},
        // The banner alone is 19 bytes, cut 18 times.
        {"a console that takes one byte a write", {"SHORT_WRITES_FD=1", "SHORT_WRITES_MOST=1"}, 18},
        // Each of the 2,057 writes to the console and of the 32 to the file
        // (cut to 4,096 bytes too), interrupted once.
        {"every write interrupted once", {"SHORT_WRITES_INTERRUPT=1"}, 2057 + 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ScratchDir countDir;
        const fs::path count = countDir.path / "touched writes";
        RunOptions options;
        options.environment = {"LD_PRELOAD=" + preload, "SHORT_WRITES_COUNT=" + count.string(),
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
        options.environment.insert(options.environment.end(), c.settings.begin(), c.settings.end());
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, savedConsole);
        EXPECT_EQ(run.err, "");
        const std::string file = readFile(dir.path / "conicarr.arr");
        EXPECT_EQ(file.size(), arrayBytes);
        expectTables(file);
        EXPECT_GE(std::atoi(readFile(count).c_str()), c.fewestTouched) << "the shim did not touch the writes";
    }
}

// conicarr > conicarr.arr: the console text would land inside the tables.
// The program writes to neither, says why and fails; whatever the file held
// stays. With standard error closed too, the reason goes nowhere rather
// than into the file, which could otherwise take standard error's number.
// Standard output on anything else, a device that is also the array file's
// target among them, changes nothing.
TEST(ConicarrRun, RefusesStandardOutputOnTheArrayFile)
{
    struct Case {
        const char* name;
        const char* before;      // the file's contents before the run, or null for none
        const char* linkName;    // non-null: conicarr.arr is a symbolic link to this
        const char* stdoutFile;  // relative to the program's directory
        int status;
        std::string err;
        bool refused = false;  // the file must be as it was
        bool stderrClosed = false;
    };
    const std::string refused = "conicarr: conicarr.arr: standard output is the array file\n";
    const Case cases[] = {
        {"a fresh file, as > leaves it", nullptr, nullptr, "conicarr.arr", 1, refused, true},
        {"an earlier array, as >> leaves it", "an earlier array", nullptr, "conicarr.arr", 1, refused, true},
        {"through a symbolic link", "an earlier array", "real.arr", "real.arr", 1, refused, true},
        {"with standard error closed", "an earlier array", nullptr, "conicarr.arr", 1, "", true, true},
        {"/dev/null both", nullptr, "/dev/null", "/dev/null", 0, ""},
        {"/dev/full both", nullptr, "/dev/full", "/dev/full", 1,
         std::string("conicarr: conicarr.arr: ") + std::strerror(ENOSPC) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path file = dir.path / (c.linkName ? c.linkName : "conicarr.arr");
        if (c.linkName)
            fs::create_symlink(c.linkName, dir.path / "conicarr.arr");
        if (c.before)
            writeFile(file, c.before);
        RunOptions options;
        options.stdoutFile = c.stdoutFile;
        options.stderrClosed = c.stderrClosed;
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_EQ(run.err, c.err);
        if (c.refused) {
            EXPECT_EQ(readFile(file), c.before ? c.before : "");
        }
    }
}

// A hard link is the same file under another name: refused too, while a
// copy is another file and gets the console as today.
TEST(ConicarrRun, TellsTheArrayFileFromAnotherFile)
{
    struct Case {
        const char* name;
        bool hardLink;
    };
    for (const Case c : {Case{"a hard link", true}, Case{"another file", false}}) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", "");
        if (c.hardLink)
            fs::create_hard_link(dir.path / "conicarr.arr", dir.path / "console");
        RunOptions options;
        options.stdoutFile = "console";
        const RunResult run = runProgram(dir.path, options);
        if (c.hardLink) {
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_EQ(run.err, "conicarr: conicarr.arr: standard output is the array file\n");
            EXPECT_EQ(fs::file_size(dir.path / "conicarr.arr"), 0u);
        } else {
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(readFile(dir.path / "console"), savedConsole);
            expectTables(readFile(dir.path / "conicarr.arr"));
        }
    }
}

// A tmpfs mount of the given size, made and unmade in this test's own mount
// namespace.
struct TmpfsMount {
    fs::path at;
    bool mounted = false;
    explicit TmpfsMount(const fs::path& where, const char* size = "1m") : at(where)
    {
        fs::create_directory(at);
        mounted = mount("conicarr-test", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~TmpfsMount()
    {
        if (mounted)
            umount2(at.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
};

// Puts the test in a mount namespace of its own, where it may mount; "" when
// it is there, or why it cannot be. Mounting needs root: CI runs as root, and
// there a skip would hide the test, so the callers fail instead.
std::string ownMountNamespace()
{
    if (geteuid() != 0)
        return "mounting file systems needs root";
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("no mount namespace of its own: ") + std::strerror(errno);
    return "";
}

const bool inCi = std::getenv("CI") != nullptr;

// Another file system may number a file as the array file is numbered:
// standard output there, on a file with conicarr.arr's inode number, is
// another file, and gets the console as any other does. Two fresh tmpfs
// mounts give that, each numbering its files from the same start.
TEST(ConicarrRun, TellsTheArrayFileFromAFileOfItsNumberElsewhere)
{
    if (const std::string whyNot = ownMountNamespace(); !whyNot.empty()) {
        if (inCi)
            FAIL() << whyNot;
        GTEST_SKIP() << whyNot;
    }
    ScratchDir dir;
    const TmpfsMount arrays(dir.path / "arrays");
    const TmpfsMount consoles(dir.path / "consoles");
    ASSERT_TRUE(arrays.mounted && consoles.mounted) << std::strerror(errno);
    const fs::path file = arrays.at / "conicarr.arr";
    const fs::path console = consoles.at / "console";
    writeFile(file, "");
    writeFile(console, "");
    struct stat a {};
    struct stat b {};
    ASSERT_EQ(stat(file.c_str(), &a), 0);
    ASSERT_EQ(stat(console.c_str(), &b), 0);
    ASSERT_NE(a.st_dev, b.st_dev);
    if (a.st_ino != b.st_ino) {
        if (inCi)
            FAIL() << "the two tmpfs mounts numbered their first files " << a.st_ino << " and " << b.st_ino;
        GTEST_SKIP() << "this kernel's tmpfs numbers files from one counter for every mount";
    }

    RunOptions options;
    options.stdoutFile = console;
    const RunResult run = runProgram(arrays.at, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(console), savedConsole);
    expectTables(readFile(file));
}

// What a file the tables cannot all go into held before: a longer one
// keeps its tail, the rest is the old bytes.
std::string oldFileOf(std::size_t size)
{
    std::string old(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        old[i] = static_cast<char>('a' + i % 23);
    return old;
}

void expectFailedSaveKept(const RunResult& run, int error, const std::string& fileAfter, const std::string& old)
{
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, failedConsole);
    EXPECT_EQ(run.err, std::string("conicarr: conicarr.arr: ") + std::strerror(error) + "\n");
    EXPECT_EQ(fileAfter.size(), old.size());
    EXPECT_TRUE(fileAfter == old) << "the old file was changed";
}

// A file size limit short of the tables' 128,000 bytes fails the save
// before any old byte changes, even where the file is already long enough
// for a reservation to pass it; the writes would stop at the limit, the new
// tables' start before it and the old bytes after. A limit at the very end
// of the tables lets them all in, and a longer file keeps its tail.
TEST(ConicarrRun, KeepsTheOldFileUnderAFileSizeLimit)
{
    struct Case {
        const char* name;
        std::size_t oldSize;
        rlim_t limit;
        bool saved;
    };
    const Case cases[] = {
        {"an old 128,000-byte file, a limit inside the depth table", arrayBytes, 100000, false},
        {"an old 1,000-byte file, a limit inside the angle table", 1000, 20000, false},
        {"an old longer file, a limit one byte short of the tables", arrayBytes + 1000, arrayBytes - 1, false},
        {"an old longer file, a limit at the end of the tables", arrayBytes + 1000, arrayBytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string old = oldFileOf(c.oldSize);
        writeFile(dir.path / "conicarr.arr", old);
        const RunResult run = runProgram(dir.path, withFileSizeLimit(c.limit));
        const std::string after = readFile(dir.path / "conicarr.arr");
        if (c.saved) {
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_EQ(run.out, savedConsole);
            expectTables(after);
            EXPECT_EQ(after.substr(std::min(after.size(), arrayBytes)), old.substr(arrayBytes));
        } else {
            expectFailedSaveKept(run, EFBIG, after, old);
        }
    }
}

// A disk without room for the tables fails the save before any old byte
// changes: a tmpfs of 64 KiB, holding an old 1,000-byte file.
TEST(ConicarrRun, KeepsTheOldFileOnAFullDisk)
{
    if (const std::string whyNot = ownMountNamespace(); !whyNot.empty()) {
        if (inCi)
            FAIL() << whyNot;
        GTEST_SKIP() << whyNot;
    }
    ScratchDir dir;
    const TmpfsMount disk(dir.path / "disk", "64k");
    ASSERT_TRUE(disk.mounted) << std::strerror(errno);
    const std::string old = oldFileOf(1000);
    writeFile(disk.at / "conicarr.arr", old);
    const RunResult run = runProgram(disk.at);
    expectFailedSaveKept(run, ENOSPC, readFile(disk.at / "conicarr.arr"), old);
    EXPECT_EQ(entriesOf(disk.at), std::set<std::string>{"conicarr.arr"});
}

// A reservation that fails keeps the old file as it was, byte for byte:
// one that ran out part way, having lengthened the file, gives it its own
// length back. A file system that reserves nothing (EOPNOTSUPP, or EINVAL
// on some systems) leaves the writes to find out, as they always did.
TEST(ConicarrRun, ReservesRoomOrKeepsTheOldFile)
{
    const std::string preload = preloadFor(RESERVATION_FAILS);
    if (preload.empty())
        GTEST_SKIP() << programPath() << " is not a native program, and CONICARR_PRELOAD_DIR names no library for it";
    // The error goes to the preloaded library by name: a cross-built
    // conicarr's processor may number it otherwise.
    struct Case {
        const char* name;
        int error;
        const char* errorName;
        bool saved;
    };
    const Case cases[] = {
        {"running out part way", ENOSPC, "ENOSPC", false},
        {"a disk quota", EDQUOT, "EDQUOT", false},
        {"a file system that reserves nothing", EOPNOTSUPP, "EOPNOTSUPP", true},
        {"one that says so with EINVAL", EINVAL, "EINVAL", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string old = oldFileOf(1000);
        writeFile(dir.path / "conicarr.arr", old);
        RunOptions options;
        options.environment = {"LD_PRELOAD=" + preload, "RESERVATION_ERROR=" + std::string(c.errorName),
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
        const RunResult run = runProgram(dir.path, options);
        const std::string after = readFile(dir.path / "conicarr.arr");
        if (c.saved) {
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_EQ(run.out, savedConsole);
            EXPECT_EQ(after.size(), arrayBytes);
            expectTables(after);
        } else {
            expectFailedSaveKept(run, c.error, after, old);
        }
    }
}

// INT, TERM, HUP or QUIT, sent while the save is between its two tables, is
// held until both are in the file, and then ends the run as it would have:
// the file holds the whole new tables (its tail kept), never the new angle
// table with the old depth table, and "Array saved." is never written. A
// signal the run was started ignoring stays ignored.
TEST(ConicarrRun, HoldsStopSignalsUntilBothTablesAreWritten)
{
    const std::string preload = preloadFor(BETWEEN_TABLES);
    if (preload.empty())
        GTEST_SKIP() << programPath() << " is not a native program, and CONICARR_PRELOAD_DIR names no library for it";
    struct Case {
        const char* name;
        int sig;
        bool ignored = false;
    };
    const Case cases[] = {
        {"SIGINT", SIGINT},
        {"SIGTERM", SIGTERM},
        {"SIGHUP", SIGHUP},
        {"SIGQUIT", SIGQUIT},
        {"SIGHUP, ignored as nohup leaves it", SIGHUP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string old = oldFileOf(arrayBytes + 1000);
        writeFile(dir.path / "conicarr.arr", old);
        RunOptions options;
        options.environment = {"LD_PRELOAD=" + preload, "BETWEEN_TABLES_SIGNAL=" + std::to_string(c.sig),
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
        if (c.ignored)
            options.ignoredSignals = {c.sig};
        const RunResult run = runProgram(dir.path, options);
        if (c.ignored) {
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_EQ(run.out, savedConsole);
        } else {
            EXPECT_EQ(run.endingSignal, c.sig) << "exit status " << run.exitStatus;
            EXPECT_EQ(run.out, consoleHead + dotsLine + "Make conic header file..");
        }
        // qemu-user says when it passes on a signal that dumps core.
        const bool emulated = std::getenv("CONICARR_EMULATOR") != nullptr && *std::getenv("CONICARR_EMULATOR") != '\0';
        EXPECT_TRUE(run.err.empty() || (emulated && run.err.starts_with("qemu: uncaught target signal"))) << run.err;
        const std::string after = readFile(dir.path / "conicarr.arr");
        ASSERT_EQ(after.size(), old.size());
        expectTables(after);
        EXPECT_TRUE(after.substr(arrayBytes) == old.substr(arrayBytes)) << "the tail was changed";
    }
}

// A FIFO in the file's place is refused at once, nothing written into it; a
// socket cannot even be opened. The
// test holds the FIFO's read end with room for both tables, so that a
// program that wrote them anyway would finish (and fail the test) rather
// than hang.
TEST(ConicarrRun, RefusesAFifoOrSocket)
{
    struct Case {
        const char* name;
        bool fifo;
        std::string reason;
    };
    const Case cases[] = {
        {"FIFO", true, "is a FIFO or socket, not a file"},
        {"socket", false, std::strerror(ENXIO)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path path = dir.path / "conicarr.arr";
        int reader = -1;
        int socketFd = -1;
        if (c.fifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
            ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 2 * static_cast<int>(arrayBytes)), static_cast<int>(arrayBytes));
        } else {
            socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.string().size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, path.c_str());
            ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        }
        const RunResult run = runProgram(dir.path);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, failedConsole);
        EXPECT_EQ(run.err, "conicarr: conicarr.arr: " + c.reason + "\n");
        EXPECT_EQ(entriesOf(dir.path), std::set<std::string>{"conicarr.arr"});
        if (c.fifo) {
            EXPECT_TRUE(fs::is_fifo(path));
            int held = -1;
            ASSERT_EQ(ioctl(reader, FIONREAD, &held), 0);
            EXPECT_EQ(held, 0) << "the program wrote into the FIFO";
            close(reader);
        } else {
            EXPECT_TRUE(fs::is_socket(path));
            close(socketFd);
        }
    }
}

// Whatever becomes of standard output, the file is saved and the run ends
// with status 0.
TEST(ConicarrRun, SavesTheTablesWhenStandardOutputFails)
{
    for (const StdoutTarget target : {StdoutTarget::Closed, StdoutTarget::DevFull, StdoutTarget::BrokenPipe}) {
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

// True once the process is blocked in a write to its standard output, a
// state it stays in until the pipe is read: /proc/pid/syscall names the call
// and its arguments while it waits, descriptor 1 first whatever the call's
// number in the program's ABI (a 32-bit program's write is 4, not 1). Where
// the kernel does not show that, a sleeping process with the pipe full and
// the file open is taken as the sign.
bool blockedWritingStandardOutput(pid_t pid, bool pipeFull, const fs::path& file)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string call = readFile(proc + "/syscall");
    if (!call.empty()) {
        const auto space = call.find(' ');
        return call != "running\n" && space != std::string::npos && call.compare(space, 5, " 0x1 ") == 0;
    }
    const std::string state = readFile(proc + "/stat");
    const auto close = state.rfind(')');
    return pipeFull && fs::exists(file) && close != std::string::npos && state.compare(close + 2, 1, "S") == 0;
}

// With standard output on a pipe that has room for exactly the text before
// a given write, the program stops at that write: what the pipe and the
// directory hold then is what they hold at that point of the run. That the
// program stops right after the first dot shows the dots go out one by one.
// Nothing here waits a set time: the test waits until the pipe is full and
// the program is blocked writing to it, which it stays until the pipe is
// read, so every check below sees the program at that very write.
TEST(ConicarrRun, WritesAtOnceAndKeepsTheFileEmptyUntilTheSave)
{
    struct Case {
        const char* name;
        std::size_t textBefore;
    };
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
        // A write that does not fit the pipe waits whole, so a program
        // blocked on the pipe has written exactly what it wrote before, and
        // stays there until the pipe is read. A program that exits instead
        // ends the wait too.
        int status = 0;
        bool exited = false;
        for (;;) {
            int held = 0;
            ASSERT_EQ(ioctl(fds[0], FIONREAD, &held), 0);
            if (blockedWritingStandardOutput(pid, held == capacity, file))
                break;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(exited) << "the program did not wait on its output";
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
        if (!exited)
            waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(out, filler + savedConsole);
        expectTables(readFile(file));
    }
}

}  // namespace
