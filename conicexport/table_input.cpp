#include "table_input.h"

#include <conicarr/conic_array_file.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "command_line.h"
#include "companion_messages.h"

namespace {

const std::string tableBytes = std::to_string(conicarr::conicArrayBytes);

// The note for an input that held size bytes in all, more than the tables.
void noteLonger(const std::string& name, long long size)
{
    std::fprintf(
        stderr,
        "%s: %s: note: %lld bytes, of which the first %s (0 to %zu) are the tables; the %lld after them are not read\n",
        programName, name.c_str(), size, tableBytes.c_str(), conicarr::conicArrayBytes - 1,
        size - static_cast<long long>(conicarr::conicArrayBytes));
}

// After the tables are read: a note when more followed them. A regular
// file's size says how much; a pipe's next byte, read, only that something did.
void noteWhatFollows(const std::string& file)
{
    const bool standardInput = file == "-";
    struct stat info {};
    if ((standardInput ? fstat(STDIN_FILENO, &info) : stat(file.c_str(), &info)) != 0)
        return;
    if (S_ISREG(info.st_mode)) {
        long long size = info.st_size;
        // Standard input is read from where it stood, 128,000 bytes back.
        if (const off_t at = standardInput ? lseek(STDIN_FILENO, 0, SEEK_CUR) : -1; at >= 0)
            size = info.st_size - at + static_cast<long long>(conicarr::conicArrayBytes);
        if (size > static_cast<long long>(conicarr::conicArrayBytes))
            noteLonger(inputName(file), size);
        return;
    }
    char next = 0;
    if (standardInput && S_ISFIFO(info.st_mode) && read(STDIN_FILENO, &next, 1) == 1)
        std::fprintf(stderr,
                     "%s: %s: note: the first %s bytes (0 to %zu) are the tables; what follows them is not read\n",
                     programName, inputName(file).c_str(), tableBytes.c_str(), conicarr::conicArrayBytes - 1);
}

}  // namespace

std::string inputName(const std::string& file)
{
    return file == "-" ? "standard input" : file;
}

int fail(const std::string& name, const std::string& reason)
{
    return failAs(programName, name, reason);
}

int readTables(const std::string& file, conicarr::ConicTables& tables)
{
    const bool standardInput = file == "-";
    const conicarr::ArrayFileStatus load = standardInput ? conicarr::readConicArray(STDIN_FILENO, tables)
                                                         : conicarr::loadConicArray(file.c_str(), tables);
    if (!load.ok()) {
        std::string reason = conicarr::arrayFileMessage(load).text;
        if (load.error == ENOENT && std::filesystem::path(file).filename() == conicarr::conicArrayName)
            reason += " (conicarr makes it: run conicarr first)";
        return fail(inputName(file), reason);
    }
    noteWhatFollows(file);
    return 0;
}
