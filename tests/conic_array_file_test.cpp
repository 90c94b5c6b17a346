// The array-file stream as a library user holds it: an owner of its file
// that cannot be copied, closes what it holds when dropped, and after a move
// or a save touches no descriptor, since that number may name another file
// by then. And the statuses as messages.

#include <gtest/gtest.h>

#include <conicarr/conic_array_file.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>
#include <unistd.h>

#include "bounded_thread.h"
#include "program_runner.h"
#include "table_checks.h"

namespace fs = std::filesystem;
using namespace conicarr;

namespace {

static_assert(!std::is_copy_constructible_v<ArrayFileStream> && !std::is_copy_assignable_v<ArrayFileStream>);
static_assert(std::is_nothrow_move_constructible_v<ArrayFileStream>);

int openDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST(ArrayFileStream, DroppedUnsavedClosesItsFile)
{
    ScratchDir dir;
    const std::string path = (dir.path / "conicarr.arr").string();
    const int before = openDescriptors();
    {
        ArrayFileStream stream = openConicArray(path.c_str());
        ASSERT_TRUE(stream.status().ok());
        EXPECT_EQ(openDescriptors(), before + 1);
        ArrayFileStream moved = std::move(stream);
        ArrayFileStream assigned;
        assigned = std::move(moved);
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(fs::file_size(path), 0u);
}

// A move assignment closes the file the destination held: it would leak
// otherwise, one descriptor per assignment.
TEST(ArrayFileStream, MoveAssignmentClosesTheDestinationsFile)
{
    ScratchDir dir;
    const std::string first = (dir.path / "first.arr").string();
    const std::string second = (dir.path / "second.arr").string();
    const int before = openDescriptors();
    ArrayFileStream source = openConicArray(first.c_str());
    ArrayFileStream destination = openConicArray(second.c_str());
    ASSERT_TRUE(source.status().ok() && destination.status().ok());
    ASSERT_EQ(openDescriptors(), before + 2);
    destination = std::move(source);
    EXPECT_EQ(openDescriptors(), before + 1);
    // What the destination holds now is the first file.
    EXPECT_TRUE(saveConicArray(destination, builtTables()).ok());
    EXPECT_EQ(fs::file_size(first), conicArrayBytes);
    EXPECT_EQ(fs::file_size(second), 0u);
    EXPECT_EQ(openDescriptors(), before);
}

// The descriptors of this process open on path, with their flags.
std::vector<int> descriptorsOn(const fs::path& path)
{
    std::vector<int> found;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == path)
            found.push_back(std::stoi(entry.path().filename().string()));
    }
    return found;
}

bool closedOnExec(int fd)
{
    const int flags = fcntl(fd, F_GETFD);
    return flags != -1 && (flags & FD_CLOEXEC) != 0;
}

// Every descriptor the library opens is closed on exec, so that no program
// the caller starts meanwhile inherits the array file. The save's shows on
// the open stream; the load's only while the load runs, so it loads from a
// FIFO that this test opens for writing only once it has looked.
TEST(ArrayFileStream, OpensEveryDescriptorCloseOnExec)
{
    ScratchDir dir;
    const fs::path path = dir.path / "conicarr.arr";
    {
        ArrayFileStream stream = openConicArray(path.c_str());
        ASSERT_TRUE(stream.status().ok());
        const std::vector<int> fds = descriptorsOn(path);
        ASSERT_EQ(fds.size(), 1u);
        EXPECT_TRUE(closedOnExec(fds[0]));
    }

    const fs::path fifo = dir.path / "fifo.arr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    static ConicTables loaded;
    // Shared with the loader, which outlives the test if it never ends.
    const auto load = std::make_shared<ArrayFileStatus>(ArrayFileStatus{streamNotOpen});
    const std::string fifoPath = fifo.string();
    int writer = -1;
    // Released, the load's open meets a writer and its read the end of the
    // file, however far the test got.
    BoundedThread loader([load, fifoPath] { *load = loadConicArray(fifoPath.c_str(), loaded); },
                         [&writer, fifoPath] {
                             if (writer >= 0)
                                 close(std::exchange(writer, -1));
                             const int passing = open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                             if (passing >= 0)
                                 close(passing);
                         });
    // The loader's open returns once a writer comes; O_NONBLOCK fails with
    // ENXIO until then, so the writer opens only after the reader has.
    ASSERT_TRUE(waitUntil(
        [&] {
            writer = open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0 || errno != ENXIO;
        },
        "the load to open the FIFO"));
    ASSERT_GE(writer, 0) << std::strerror(errno);
    // The reader's number is in the table a moment after its open met ours.
    std::vector<int> fds;
    ASSERT_TRUE(waitUntil([&] { return (fds = descriptorsOn(fifo)).size() >= 2; }, "the load's descriptor"));
    for (const int fd : fds) {
        if (fd != writer) {
            EXPECT_TRUE(closedOnExec(fd)) << "the load's descriptor " << fd;
        }
    }
    // Written without blocking, so that a load that stopped reading fails
    // the wait rather than hanging it; a load that gave up leaves no reader:
    // a failed write, not the end of the test program.
    const ConicTables& t = builtTables();
    const auto* bytes = reinterpret_cast<const char*>(&t);
    std::size_t written = 0;
    const auto action = std::signal(SIGPIPE, SIG_IGN);
    waitUntil(
        [&] {
            const ssize_t n = write(writer, bytes + written, sizeof t - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            return written == sizeof t || (n < 0 && errno != EAGAIN);
        },
        "the load to read the tables");
    std::signal(SIGPIPE, action);
    close(std::exchange(writer, -1));
    EXPECT_TRUE(loader.join());
    EXPECT_EQ(written, sizeof t);
    EXPECT_TRUE(load->ok());
    EXPECT_EQ(firstDifference(loaded, t), "");
}

// A FIFO in the file's place is refused at once with its own status: a save
// into it would wait for a reader that never comes.
TEST(ArrayFileStream, RefusesAFifo)
{
    ScratchDir dir;
    const fs::path fifo = dir.path / "conicarr.arr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Room for both tables, so that a save into the FIFO would end, not hang.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 2 * static_cast<int>(conicArrayBytes)), static_cast<int>(conicArrayBytes));
    const int before = openDescriptors();
    ArrayFileStream stream = openConicArray(fifo.c_str());
    EXPECT_EQ(stream.status().error, pipeOrSocket);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(saveConicArray(stream, builtTables()).error, pipeOrSocket);
    int held = -1;
    ASSERT_EQ(ioctl(reader, FIONREAD, &held), 0);
    EXPECT_EQ(held, 0);
    close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// A device is not refused, and is written with blocking writes, as a
// terminal needs: the descriptor's O_NONBLOCK, which the open uses, is
// cleared again.
TEST(ArrayFileStream, WritesToADevice)
{
    const std::vector<int> before = descriptorsOn("/dev/null");
    ArrayFileStream stream = openConicArray("/dev/null");
    ASSERT_TRUE(stream.status().ok());
    std::vector<int> opened = descriptorsOn("/dev/null");
    std::erase_if(opened, [&](int fd) { return std::find(before.begin(), before.end(), fd) != before.end(); });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fcntl(opened[0], F_GETFL) & O_NONBLOCK, 0);
    EXPECT_TRUE(saveConicArray(stream, builtTables()).ok());
}

// A save through a stream moved from, or a second save, would once close a
// descriptor that another file had taken since and write the tables into it.
TEST(ArrayFileStream, MovedFromOrSavedStreamWritesNothing)
{
    ScratchDir dir;
    const std::string path = (dir.path / "conicarr.arr").string();
    const fs::path log = dir.path / "log";

    ArrayFileStream original = openConicArray(path.c_str());
    ArrayFileStream taken = std::move(original);
    EXPECT_EQ(original.status().error, streamNotOpen);
    EXPECT_EQ(saveConicArray(original, builtTables()).error, streamNotOpen);
    EXPECT_EQ(fs::file_size(path), 0u);

    EXPECT_TRUE(saveConicArray(taken, builtTables()).ok());
    EXPECT_EQ(fs::file_size(path), conicArrayBytes);
    // The lowest free descriptor: very likely the one the save released.
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(logFd, 0);
    ASSERT_EQ(write(logFd, "log line\n", 9), 9);
    EXPECT_EQ(saveConicArray(taken, builtTables()).error, streamNotOpen);
    EXPECT_EQ(saveConicArray(original, builtTables()).error, streamNotOpen);
    EXPECT_NE(fcntl(logFd, F_GETFD), -1) << "the log's descriptor was closed";
    close(logFd);
    EXPECT_EQ(readFile(log), "log line\n");
}

// A stream whose open failed keeps the open's reason through the save.
TEST(ArrayFileStream, FailedOpenIsWhatTheSaveReports)
{
    ScratchDir dir;
    fs::create_directory(dir.path / "conicarr.arr");
    ArrayFileStream stream = openConicArray((dir.path / "conicarr.arr").c_str());
    EXPECT_EQ(stream.status().error, EISDIR);
    EXPECT_EQ(saveConicArray(stream, builtTables()).error, EISDIR);
    EXPECT_EQ(saveConicArray(stream, builtTables()).error, streamNotOpen);
}

TEST(ArrayFileMessage, SaysWhatEachStatusMeans)
{
    struct Case {
        ArrayFileStatus status;
        std::string text;
    };
    const Case cases[] = {
        {{ENOSPC}, std::strerror(ENOSPC)},
        {{EACCES}, std::strerror(EACCES)},
        {{shortFile, 1000}, "file is 1000 bytes, needs 128000"},
        {{shortFile, 0}, "file is 0 bytes, needs 128000"},
        {{streamNotOpen}, "no file open: the stream was moved from or already saved"},
        {{pipeOrSocket}, "is a FIFO or socket, not a file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arrayFileMessage(c.status).text, c.text);
}

TEST(LoadConicArray, ReadsTheFirst128000BytesOrSaysWhatIsWrong)
{
    ScratchDir dir;
    const ConicTables& t = builtTables();
    const std::string tables(reinterpret_cast<const char*>(&t), sizeof t);
    writeFile(dir.path / "longer.arr", tables + "tail");
    writeFile(dir.path / "short.arr", tables.substr(0, 64001));
    static ConicTables loaded;
    EXPECT_TRUE(loadConicArray((dir.path / "longer.arr").c_str(), loaded).ok());
    EXPECT_EQ(firstDifference(loaded, t), "");

    const ArrayFileStatus shortLoad = loadConicArray((dir.path / "short.arr").c_str(), loaded);
    EXPECT_EQ(shortLoad.error, shortFile);
    EXPECT_EQ(shortLoad.size, 64001u);
    // A load that fails leaves the caller's tables as they were, though the
    // file had bytes enough for the angle table.
    writeFile(dir.path / "other.arr", std::string(64001, '\x55'));
    EXPECT_EQ(loadConicArray((dir.path / "other.arr").c_str(), loaded).error, shortFile);
    EXPECT_EQ(firstDifference(loaded, t), "");
    EXPECT_EQ(loadConicArray((dir.path / "missing.arr").c_str(), loaded).error, ENOENT);
}

// What a pipe still holds once its write end is closed.
std::string restOf(int readEnd)
{
    std::string left;
    char buffer[4096];
    for (ssize_t n; (n = read(readEnd, buffer, sizeof buffer)) > 0;)
        left.append(buffer, static_cast<std::size_t>(n));
    return left;
}

// On a pipe, from which a read takes whatever is there up to what it asks,
// the load takes exactly the 128,000 bytes and leaves what follows for the
// next reader, as when the tables come first on a program's standard input.
TEST(LoadConicArray, TakesExactlyTheTablesFromAPipe)
{
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    // Room for all of it, so that it is written before the load reads.
    ASSERT_GE(fcntl(fds[1], F_SETPIPE_SZ, 2 * static_cast<int>(conicArrayBytes)),
              static_cast<int>(conicArrayBytes) + 4096);
    const ConicTables& t = builtTables();
    const std::string after = "what follows the tables";
    ASSERT_EQ(write(fds[1], &t, sizeof t), static_cast<ssize_t>(sizeof t));
    ASSERT_EQ(write(fds[1], after.data(), after.size()), static_cast<ssize_t>(after.size()));
    close(fds[1]);
    static ConicTables loaded;
    const ArrayFileStatus load = readConicArray(fds[0], loaded);
    EXPECT_TRUE(load.ok()) << arrayFileMessage(load).text;
    EXPECT_EQ(firstDifference(loaded, t), "");
    EXPECT_EQ(restOf(fds[0]), after);
    close(fds[0]);
}

// The two ends of a pipe, each closed once.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    void closeWriteEnd()
    {
        if (writeEnd >= 0)
            close(std::exchange(writeEnd, -1));
    }
    ~Pipe()
    {
        closeWriteEnd();
        if (readEnd >= 0)
            close(readEnd);
    }
};

// A pipe whose writer is slower than the reader: the first read returns the
// 64,000 bytes already there, and the load must go on reading until the
// rest comes, asking only for what is missing, so that what follows the
// tables in the pipe stays there for the next reader. The writer sends the
// rest, and what follows, only once the pipe is empty, that is once the
// first read has taken what was there, so that first read is short every
// time; the rest then waits in the pipe whole for the second read.
TEST(LoadConicArray, ReadsOnPastAShortRead)
{
    // Shared with the reader, which outlives the test if it never ends.
    const auto pipe = std::make_shared<Pipe>();
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    pipe->readEnd = fds[0];
    pipe->writeEnd = fds[1];
    ASSERT_GE(fcntl(pipe->writeEnd, F_SETPIPE_SZ, 65536), 65536);
    const ConicTables& t = builtTables();
    const std::string rest = std::string(reinterpret_cast<const char*>(&t) + 64000, sizeof t - 64000);
    const std::string after = "what follows the tables";
    ASSERT_EQ(write(pipe->writeEnd, &t, 64000), 64000);
    static ConicTables loaded;
    const auto load = std::make_shared<ArrayFileStatus>(ArrayFileStatus{streamNotOpen});
    // Released, the reader meets the end of the file.
    BoundedThread reader([pipe, load] { *load = readConicArray(pipe->readEnd, loaded); },
                         [pipe] { pipe->closeWriteEnd(); });
    ASSERT_TRUE(waitUntil(
        [&] {
            int held = -1;
            return ioctl(pipe->writeEnd, FIONREAD, &held) == 0 && held == 0;
        },
        "the load's first read"));
    ASSERT_EQ(write(pipe->writeEnd, (rest + after).data(), rest.size() + after.size()),
              static_cast<ssize_t>(rest.size() + after.size()));
    EXPECT_TRUE(reader.join());
    EXPECT_TRUE(load->ok()) << arrayFileMessage(*load).text;
    EXPECT_EQ(firstDifference(loaded, t), "");
    pipe->closeWriteEnd();
    EXPECT_EQ(restOf(pipe->readEnd), after);
}

int interruptions = 0;

// The state letter /proc gives a thread of this process: 'S' while it
// sleeps, in a read that waits for a writer say.
char stateOf(pid_t thread)
{
    const std::string stat = readFile("/proc/self/task/" + std::to_string(thread) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

// A load waiting on an empty pipe, interrupted by a signal whose handler has
// no SA_RESTART: its read fails with EINTR, and the load must read again
// rather than fail. Each signal is sent once the reader sleeps, in its read.
TEST(LoadConicArray, ReadsOnThroughASignalWhileItWaits)
{
    struct sigaction interrupting {};
    interrupting.sa_handler = [](int) { ++interruptions; };
    sigemptyset(&interrupting.sa_mask);
    interrupting.sa_flags = 0;
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGUSR1, &interrupting, &before), 0);
    const auto pipe = std::make_shared<Pipe>();
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    pipe->readEnd = fds[0];
    pipe->writeEnd = fds[1];
    ASSERT_GE(fcntl(pipe->writeEnd, F_SETPIPE_SZ, 2 * static_cast<int>(conicArrayBytes)),
              static_cast<int>(conicArrayBytes));
    static ConicTables tables;
    const auto load = std::make_shared<ArrayFileStatus>(ArrayFileStatus{streamNotOpen});
    const auto readerId = std::make_shared<std::atomic<pid_t>>(0);
    const auto loaded = std::make_shared<std::atomic<bool>>(false);
    BoundedThread reader(
        [pipe, load, readerId, loaded] {
            readerId->store(static_cast<pid_t>(syscall(SYS_gettid)));
            *load = readConicArray(pipe->readEnd, tables);
            loaded->store(true);
        },
        [pipe] { pipe->closeWriteEnd(); });
    interruptions = 0;
    // A load that gave up at a signal ends the sending.
    for (int sent = 0; sent < 3 && !loaded->load(); ++sent) {
        ASSERT_TRUE(
            waitUntil([&] { return loaded->load() || (readerId->load() != 0 && stateOf(readerId->load()) == 'S'); },
                      "the reader to wait in its read"));
        if (loaded->load())
            break;
        ASSERT_EQ(pthread_kill(reader.thread.native_handle(), SIGUSR1), 0);
        ASSERT_TRUE(waitUntil([&] { return interruptions > sent; }, "the signal"));
    }
    const ConicTables& t = builtTables();
    if (!loaded->load()) {
        ASSERT_EQ(write(pipe->writeEnd, &t, sizeof t), static_cast<ssize_t>(sizeof t));
    }
    EXPECT_TRUE(reader.join());
    sigaction(SIGUSR1, &before, nullptr);
    EXPECT_TRUE(load->ok()) << arrayFileMessage(*load).text;
    EXPECT_EQ(firstDifference(tables, t), "");
}

// The library's save leaves the caller's signal mask as it was: a caller
// that wants signals held around it holds them itself.
TEST(SaveConicArray, LeavesTheSignalMaskAlone)
{
    sigset_t callers;
    sigemptyset(&callers);
    sigaddset(&callers, SIGUSR2);
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &callers, &before), 0);
    sigset_t during;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &during), 0);
    ScratchDir dir;
    ArrayFileStream stream = openConicArray((dir.path / "conicarr.arr").c_str());
    EXPECT_TRUE(saveConicArray(stream, builtTables()).ok());
    sigset_t after;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before, &after), 0);
    for (int sig = 1; sig < SIGRTMIN; ++sig)
        EXPECT_EQ(sigismember(&after, sig), sigismember(&during, sig)) << strsignal(sig);
}

// Bytes in memory load as a file of those bytes does: the same status, size
// and message, the first 128,000 bytes taken, and nothing changed by a load
// that fails. The file given is the real tables, with a tail for the
// longer sizes.
TEST(LoadConicArrayFromMemory, LoadsAsAFileOfTheSameBytes)
{
    ScratchDir dir;
    const ConicTables& t = builtTables();
    std::vector<std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(&t),
                                    reinterpret_cast<const std::uint8_t*>(&t) + sizeof t);
    bytes.insert(bytes.end(), {'t', 'a', 'i', 'l'});
    static ConicTables fromMemory;
    static ConicTables fromFile;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{64000}, conicArrayBytes - 1,
                                   conicArrayBytes, conicArrayBytes + 4}) {
        SCOPED_TRACE(size);
        std::memset(&fromMemory, 0x5A, sizeof fromMemory);
        std::memset(&fromFile, 0x5A, sizeof fromFile);
        writeFile(dir.path / "tables.arr", std::string(reinterpret_cast<const char*>(bytes.data()), size));
        const ArrayFileStatus memory = loadConicArrayFromMemory(bytes.data(), size, fromMemory);
        const ArrayFileStatus file = loadConicArray((dir.path / "tables.arr").c_str(), fromFile);
        EXPECT_EQ(memory.error, file.error);
        EXPECT_EQ(memory.size, file.size);
        EXPECT_STREQ(arrayFileMessage(memory).text, arrayFileMessage(file).text);
        EXPECT_EQ(memory.ok(), size >= conicArrayBytes);
        EXPECT_EQ(std::memcmp(&fromMemory, &fromFile, sizeof fromMemory), 0);
        if (memory.ok())
            EXPECT_EQ(firstDifference(fromMemory, t), "");
        else
            EXPECT_EQ(fromMemory.angle[0], 0x5A);
    }
#if defined(__cpp_lib_span)
    EXPECT_TRUE(loadConicArrayFromMemory(std::span<const std::uint8_t>(bytes), fromMemory).ok());
    EXPECT_EQ(loadConicArrayFromMemory(std::span<const std::uint8_t>(bytes).first(9), fromMemory).size, 9u);
#endif
}

}  // namespace
