// The array-file stream as a library user holds it: an owner of its file
// that cannot be copied, closes what it holds when dropped, and after a move
// or a save touches no descriptor, since that number may name another file
// by then. And the statuses as messages.

#include <gtest/gtest.h>

#include <conicarr/conic_array_file.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <type_traits>
#include <unistd.h>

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

}  // namespace
