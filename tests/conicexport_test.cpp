// The real conicexport, run in a fresh directory: what it reads and refuses,
// what it writes and how (whole or not at all), and --check.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "companion_checks.h"
#include "conicexport_support.h"

namespace fs = std::filesystem;

namespace {

// Only the start of the usage text, looked for as a substring, so the rest of the usage can change
// without touching these tests.
const std::string usageLine = "usage: conicexport -f FORM";

// Bad input is refused as conicview refuses it: the reason, status 1,
// nothing written.
TEST(Conicexport, RefusesInputThatHoldsNoTables)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string err;
    };
    // Only the default name gets the hint to run conicarr first; a missing file named on the
    // command line gets the bare reason. The last row goes through --check, so the size rule is
    // held there too, and at 0 bytes.
    const Case cases[] = {
        {"no conicarr.arr",
         {"-f", "c", "-o", "out.h"},
         "conicexport: conicarr.arr: No such file or directory (conicarr makes it: run conicarr first)\n"},
        {"a missing file",
         {"-f", "c", "-o", "out.h", "missing.arr"},
         "conicexport: missing.arr: No such file or directory\n"},
        {"a directory", {"-f", "c", "-o", "out.h", "dir"}, "conicexport: dir: Is a directory\n"},
        {"a short file",
         {"-f", "c", "-o", "out.h", "short.arr"},
         "conicexport: short.arr: file is 1000 bytes, needs 128000\n"},
        {"an empty file", {"--check", "empty.arr"}, "conicexport: empty.arr: file is 0 bytes, needs 128000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so that nothing one run leaves behind can change what the
        // next one sees. No conicarr.arr is put in it, which is what the first case relies on.
        ScratchDir dir;
        fs::create_directory(dir.path / "dir");
        writeFile(dir.path / "short.arr", tablesFile().substr(0, 1000));
        writeFile(dir.path / "empty.arr", "");
        // Taken after the test's own files are made, so equality afterwards means the run added
        // nothing, neither out.h nor a temporary, and removed nothing.
        const std::set<std::string> before = entriesOf(dir.path);
        const RunResult run = runProgram(dir.path, conicexport(c.args));
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(entriesOf(dir.path), before);
    }
}

// A longer file, or more after the tables on standard input, is read as
// far as the tables go, and a note says so; the rest is not the tables'.
TEST(Conicexport, NotesTheBytesUsedOfALongerInput)
{
    struct Case {
        const char* what;
        std::string script;
        std::string err;
    };
    // A file has a size to ask for, also when it is redirected to standard input, so the note can
    // give the total and the 26 bytes left over. A pipe has none, so its note says only where the
    // tables end.
    const Case cases[] = {
        {"a named file", "conicexport -f bin --table depth -o depth.bin longer.arr",
         "conicexport: longer.arr: note: 128026 bytes, of which the first 128000 (0 to 127999) are the tables; the "
         "26 after them are not read\n"},
        {"standard input from a file", "conicexport -f bin --table depth -o depth.bin - <longer.arr",
         "conicexport: standard input: note: 128026 bytes, of which the first 128000 (0 to 127999) are the tables; "
         "the 26 after them are not read\n"},
        {"standard input from a pipe", "cat longer.arr | conicexport -f bin --table depth -o depth.bin -",
         "conicexport: standard input: note: the first 128000 bytes (0 to 127999) are the tables; what follows "
         "them is not read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        // The tail is 26 characters long, which gives the 128026 and the 26 in the expected notes;
        // another text here must keep that length or change them.
        writeFile(dir.path / "longer.arr", tablesFile() + "a tail conicarr left alone");
        const RunResult run = runShell(dir.path, c.script);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, c.err);
        // The depth table is the second half of the input, bytes 64000 to 127999, so this fails if
        // reading stops early or if the tail gets into the output.
        EXPECT_EQ(readFile(dir.path / "depth.bin"), depthTable());
    }
}

// "-" reads standard input, a pipe as well as a file; a short one is refused.
TEST(Conicexport, ReadsAPipeForADash)
{
    ScratchDir dir;
    writeFile(dir.path / "conicarr.arr", tablesFile());
    // The shell takes a pipeline's status from its last command, so the status checked below is
    // conicexport's and not cat's. Big-endian puts the high byte first, so each pair in packed.bin
    // is depth, then angle.
    RunResult run = runShell(dir.path, "cat conicarr.arr | conicexport -f bin --packed be - >packed.bin");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(dir.path / "packed.bin"), packedTable(false));
    // The 1000 in the message has to come from counting what arrived until the pipe ended, as a
    // pipe has no size to look up beforehand.
    run = runShell(dir.path, "head -c 1000 conicarr.arr | conicexport -f c -o out.h -");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "conicexport: standard input: file is 1000 bytes, needs 128000\n");
    EXPECT_FALSE(fs::exists(dir.path / "out.h"));
}

// The raw forms are the tables' bytes: both tables as angle.bin and
// depth.bin, one, or the packed table in either order; built here or read,
// the same.
TEST(Conicexport, WritesTheRawBytes)
{
    ScratchDir dir;
    writeFile(dir.path / "conicarr.arr", tablesFile());
    // With both tables asked for, -o names a directory, not a file, and it is made here before the
    // run.
    fs::create_directory(dir.path / "out");
    RunResult run = runProgram(dir.path, conicexport({"-f", "bin", "-o", "out"}));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err + run.out, "");
    EXPECT_EQ(entriesOf(dir.path / "out"), (std::set<std::string>{"angle.bin", "depth.bin"}));
    EXPECT_EQ(readFile(dir.path / "out/angle.bin"), angleTable());
    EXPECT_EQ(readFile(dir.path / "out/depth.bin"), depthTable());
    struct Case {
        std::vector<std::string> args;
        std::string bytes;
    };
    // The first two rows name no FILE and so read conicarr.arr; the last two build the tables. The
    // le rows expect the same bytes either way, which ties the built tables to the ones read.
    const Case cases[] = {
        {{"-f", "bin", "--table", "angle"}, angleTable()},
        {{"-f", "bin", "--packed", "le"}, packedTable(true)},
        {{"-f", "bin", "--packed", "be", "--build"}, packedTable(false)},
        {{"-f", "bin", "--packed", "le", "--build"}, packedTable(true)},
    };
    for (const Case& c : cases) {
        // The label is the second option and its value, so every row needs at least four
        // arguments.
        SCOPED_TRACE(c.args[2] + " " + c.args[3]);
        run = runProgram(dir.path, conicexport(c.args));
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "");
        // Compared inside EXPECT_TRUE so that a failure prints a size instead of up to 128000 raw
        // bytes.
        EXPECT_TRUE(run.out == c.bytes) << "other bytes, " << run.out.size() << " of them";
    }
}

// A full device takes nothing, and says so; the device stays a device.
TEST(Conicexport, ReportsAFullDevice)
{
    ScratchDir dir;
    writeFile(dir.path / "conicarr.arr", tablesFile());
    // Without -o the text goes to standard output, here connected to /dev/full, where every write
    // fails for lack of space. The error must reach the exit status even if it only shows when
    // buffered output is flushed.
    RunOptions toStdout = conicexport({"-f", "nasm"});
    toStdout.stdoutTarget = StdoutTarget::DevFull;
    RunResult run = runProgram(dir.path, toStdout);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "conicexport: standard output: No space left on device\n");
    run = runProgram(dir.path, conicexport({"-f", "c", "-o", "/dev/full"}));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "conicexport: /dev/full: No space left on device\n");
    // Writing a temporary and renaming it over the name would put a regular file where the device
    // was, so the name must still be a character device after the run.
    struct stat device {};
    ASSERT_EQ(stat("/dev/full", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
    EXPECT_EQ(entriesOf(dir.path), (std::set<std::string>{"conicarr.arr"}));
}

// Where the output cannot go, the reason, status 1, and no file, whole or
// part, nor any temporary; an old file at the name is left as it was.
TEST(Conicexport, WritesWholeOrNothing)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string err;
        // Set for the rows that depend on permission bits, since root passes over those and would
        // never get "Permission denied".
        bool unprivileged;
    };
    // With --bank, -o names the directory the banks go into; without it, the one file to write.
    // That is why "locked" is refused as a directory in one row and only for its permissions in
    // another, and why old.h is "Not a directory" for banks.
    const Case cases[] = {
        {"a missing directory",
         {"-f", "c", "-o", "missing/out.h"},
         "conicexport: missing: No such file or directory\n",
         false},
        {"a directory for one file", {"-f", "c", "-o", "locked"}, "conicexport: locked: Is a directory\n", false},
        {"banks into a missing directory",
         {"-f", "gas", "--bank", "16K", "-o", "missing"},
         "conicexport: missing: No such file or directory\n",
         false},
        {"banks into a file",
         {"-f", "gas", "--bank", "16K", "-o", "old.h"},
         "conicexport: old.h: Not a directory\n",
         false},
        {"a directory it may not write",
         {"-f", "c", "-o", "locked/out.h"},
         "conicexport: locked: Permission denied\n",
         true},
        {"banks it may not write",
         {"-f", "ca65", "--bank", "8K", "-o", "locked"},
         "conicexport: locked: Permission denied\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        writeFile(dir.path / "old.h", "old");
        fs::create_directory(dir.path / "locked");
        // Read and search but no write, for the owner and for others: the directory can be entered
        // and looked at by whichever user runs the program, and only making a file in it fails.
        fs::permissions(dir.path / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
        const std::set<std::string> before = entriesOf(dir.path);
        RunOptions options = conicexport(c.args);
        options.unprivileged = c.unprivileged;
        const RunResult run = runProgram(dir.path, options);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(entriesOf(dir.path), before);
        // The names alone would not show an old file emptied or overwritten, so its content is
        // checked as well.
        EXPECT_EQ(readFile(dir.path / "old.h"), "old");
    }
}

// Stopped while it writes the fourth of sixteen banks, the first three
// written already, and ended by a signal: no bank is left, nor a temporary,
// and it ends by that signal.
TEST(Conicexport, InterruptedLeavesNoBank)
{
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        fs::create_directory(dir.path / "banks");
        // 128000 bytes in banks of 8192 make fifteen full ones, 122880 bytes, and a sixteenth of
        // 5120. They are numbered from 00, so bank03 is the fourth.
        RunOptions options = conicexport({"-f", "nasm", "--bank", "8K", "-o", "banks"});
        // The preloaded library stops the program while it writes the file named, so the signal
        // lands at a known point rather than after a guessed delay.
        options.environment = {std::string("LD_PRELOAD=") + STOP_WHILE_WRITING,
                               "CONICVIEW_STOP_IN=conicarr-bank03.asm"};
        const int out = open("/dev/null", O_WRONLY);
        const pid_t pid = startProgram(dir.path, out, options);
        close(out);
        int status = 0;
        // WUNTRACED makes waitpid return for a stopped child too; without it this would wait for
        // an end that does not come while the child is stopped.
        ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << "conicexport did not stop in its fourth bank";
        // Three finished banks and the one in progress. They are counted, not named, so it does
        // not matter what the unfinished one is called.
        EXPECT_EQ(entriesOf(dir.path / "banks").size(), 4u) << "not writing the fourth bank";
        // The signal is sent first and stays pending while the process is stopped, so it is there
        // as soon as SIGCONT lets it run. The other way round, the program could write more banks,
        // or finish, before the signal came.
        kill(pid, sig);
        kill(pid, SIGCONT);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The process must die by the signal itself, so that its parent can tell it was
        // interrupted; cleaning up and then exiting with a status, even 128 plus the signal's
        // number, fails here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        EXPECT_TRUE(fs::is_empty(dir.path / "banks"));
    }
}

// --check prints each table's CRC-32 and whether it is conicarr's: status 0
// only when both are, from a file, standard input or the tables built here.
TEST(Conicexport, ChecksTheTables)
{
    std::string oneCellOff = tablesFile();
    // Adding tableCells skips the angle table, so the cell is in the depth table. Flipping the
    // lowest bit changes it whatever its value, and by one step only.
    oneCellOff[conicarr::tableCells + conicarr::cellIndex(160, 100)] ^= 1;
    const std::string zeros(conicarr::tableCells, '\0');
    // Both tables have the same size, so one CRC of that many zero bytes serves for either of
    // them. Ten characters and the terminating null fit the buffer.
    char crcText[16];
    std::snprintf(crcText, sizeof crcText, "0x%08X",
                  conicarr::crc32Of({reinterpret_cast<const std::uint8_t*>(zeros.data()), zeros.size()}));
    const std::string zeroCrc = crcText;
    // The angle table whole and the depth table still zero, the pattern for which the message
    // suggests that conicarr was still writing.
    const std::string halfWritten = angleTable() + std::string(conicarr::tableCells, '\0');
    struct Case {
        const char* what;
        std::string script;
        int status;
        // out is the start of the expected output, not all of it: the last row stops before the
        // CRC of the changed table, which is not worked out here.
        std::string out, err;
    };
    // These two CRCs are written out, not computed from the built tables, so a change to the
    // tables themselves fails here.
    const std::string angleLine = "angle CRC-32 0xD0C023BD, conicarr's\n";
    const std::string depthLine = "depth CRC-32 0xB330B699, conicarr's\n";
    // /dev/zero never ends, so that row also shows that --check stops once it has its 128000
    // bytes, and that it gives no note about what follows them.
    const Case cases[] = {
        {"conicarr's file", "conicexport --check", 0, "conicarr.arr: " + angleLine + "conicarr.arr: " + depthLine, ""},
        {"a pipe", "cat conicarr.arr | conicexport --check -", 0,
         "standard input: " + angleLine + "standard input: " + depthLine, ""},
        {"/dev/zero", "conicexport --check /dev/zero", 1,
         "/dev/zero: angle CRC-32 " + zeroCrc +
             ", not conicarr's 0xD0C023BD\n"
             "/dev/zero: depth CRC-32 " +
             zeroCrc + ", not conicarr's 0xB330B699\n",
         "conicexport: /dev/zero: not conicarr's tables: the angle table (all zero) and the depth table (all zero) "
         "differ\n"},
        {"a file read half-written", "conicexport --check half.arr", 1,
         "half.arr: " + angleLine + "half.arr: depth CRC-32 " + zeroCrc + ", not conicarr's 0xB330B699\n",
         "conicexport: half.arr: not conicarr's tables: the depth table (all zero) differs; a file read while "
         "conicarr was writing it?\n"},
        {"one cell off", "conicexport --check off.arr", 1, "off.arr: " + angleLine + "off.arr: depth CRC-32 ",
         "conicexport: off.arr: not conicarr's tables: the depth table differs\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        writeFile(dir.path / "half.arr", halfWritten);
        writeFile(dir.path / "off.arr", oneCellOff);
        // The shell runs with -e, and the || keeps a failing check from ending the script, so its
        // status can be printed as the last line of the output. A status of 0 prints nothing.
        const RunResult run = runShell(dir.path, c.script + " || echo status $?");
        const std::string status = c.status == 0 ? "" : "status " + std::to_string(c.status) + "\n";
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
        EXPECT_TRUE(run.out.ends_with(status)) << run.out;
        EXPECT_EQ(run.err, c.err);
    }
}

// What makes no sense is refused with the reason and the usage, status 2,
// before anything is read or written.
TEST(Conicexport, RefusesOptionsThatMakeNoSense)
{
    struct Case {
        std::vector<std::string> args;
        std::string why;
    };
    // 255 is one below the smallest bank, and 65K, 66560 bytes, is above the largest. The packed
    // table is refused for acme like both tables together, since 64000 entries of two bytes are
    // also 128000 bytes; a single table of 64000 fits in 65536.
    const Case cases[] = {
        {{}, "give a form: -f c, c-tables, bin, nasm, gas, ca65, acme, 64tass, m68k"},
        {{"-f", "fortran"}, "-f takes c, c-tables, bin, nasm, gas, ca65, acme, 64tass, m68k, not 'fortran'"},
        {{"-f", "c", "--table", "both"}, "--table takes angle or depth, not 'both'"},
        {{"-f", "c", "--packed", "pdp"}, "--packed takes le (little-endian) or be (big-endian), not 'pdp'"},
        {{"-f", "c", "--packed", "le", "--table", "angle"}, "--table and --packed: the packed table holds both"},
        {{"-f", "c", "--bank", "255"}, "--bank takes a size from 256 to 65536 bytes (8K, 16KiB, 4096), not '255'"},
        {{"-f", "c", "--bank=65K"}, "--bank takes a size from 256 to 65536 bytes (8K, 16KiB, 4096), not '65K'"},
        {{"-f", "c", "--bank", "8M"}, "--bank takes a size from 256 to 65536 bytes (8K, 16KiB, 4096), not '8M'"},
        {{"-f", "c-tables", "--bank", "8K"},
         "--bank: the form c-tables keeps each table whole, as 200 rows of 320 (c takes banks)"},
        {{"-f", "acme"},
         "-f acme: its assembler puts at most 65536 bytes in one file, and these are 128000: take --table angle or "
         "--table depth, or --bank SIZE"},
        {{"-f", "acme", "--packed", "be"},
         "-f acme: its assembler puts at most 65536 bytes in one file, and these are 128000: take --table angle or "
         "--table depth, or --bank SIZE"},
        {{"-f", "c", "--build", "conicarr.arr"}, "--build makes the tables: no FILE to read as well"},
        {{"--check", "-f", "c"}, "--check takes a FILE and no other option"},
        {{"-f", "c", "a.arr", "b.arr"}, "one FILE at most, not also 'b.arr'"},
        {{"-f"}, "option -f needs a value"},
        {{"-f", "c", "--build=yes"}, "option '--build' takes no value"},
        {{"--fast"}, "unknown option '--fast'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The directory has no conicarr.arr, so a program that read its input before judging the
        // options would report the missing file with status 1 instead.
        ScratchDir dir;
        const RunResult run = runProgram(dir.path, conicexport(c.args));
        EXPECT_EQ(run.exitStatus, 2);
        // Only the first line is the reason; the usage comes after it. Without any newline, npos +
        // 1 wraps to 0, the piece is empty and the comparison fails, as it should.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), "conicexport: " + c.why + "\n");
        EXPECT_NE(run.err.find(usageLine), std::string::npos);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(fs::is_empty(dir.path));
    }
}

TEST(Conicexport, HelpAndVersionGoToStandardOutput)
{
    expectHelpAndVersion(conicexport({}), "conicexport", usageLine);
}

}  // namespace
