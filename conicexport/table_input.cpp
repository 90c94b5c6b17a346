#include "table_input.h"

#include <conicarr/conic_array_file.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "command_line.h"

namespace {

// After a read of the tables from standard input: whether more follows,
// and how much where that can be known without reading it.
void noteWhatFollows(const std::string& name, int fd, off_t size)
{
    const std::string used = std::to_string(conicarr::conicArrayBytes);
    if (size > static_cast<off_t>(conicarr::conicArrayBytes)) {
        std::fprintf(stderr,
                     "%s: %s: note: %lld bytes, of which the first %s (0 to %zu) are the tables; the %lld after them "
                     "are not read\n",
                     programName, name.c_str(), static_cast<long long>(size), used.c_str(),
                     conicarr::conicArrayBytes - 1,
                     static_cast<long long>(size) - static_cast<long long>(conicarr::conicArrayBytes));
        return;
    }
    char next = 0;
    if (size < 0 && read(fd, &next, 1) == 1)
        std::fprintf(stderr,
                     "%s: %s: note: the first %s bytes (0 to %zu) are the tables; what follows them is not read\n",
                     programName, name.c_str(), used.c_str(), conicarr::conicArrayBytes - 1);
}

}  // namespace

std::string inputName(const std::string& file)
{
    return file == "-" ? "standard input" : file;
}

int fail(const std::string& name, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s: %s\n", programName, name.c_str(), reason.c_str());
    return 1;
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
    // The size of a regular file; -1 for a pipe or a device, whose tail can
    // only be seen by reading it.
    struct stat info {};
    const int statResult = standardInput ? fstat(STDIN_FILENO, &info) : stat(file.c_str(), &info);
    const bool regular = statResult == 0 && S_ISREG(info.st_mode);
    off_t size = regular ? info.st_size : -1;
    if (standardInput && regular) {
        // What is left from where standard input stood.
        const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (at >= 0)
            size = info.st_size - at + static_cast<off_t>(conicarr::conicArrayBytes);
    }
    if (standardInput || regular)
        noteWhatFollows(inputName(file), STDIN_FILENO, standardInput || regular ? size : 0);
    return 0;
}
