// conicarr: builds the conic array and saves it to "conicarr.arr" in the
// current directory, reporting progress on standard output.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "conic_array_file.h"
#include "conic_tables.h"
#include "console_stream.h"

namespace {

constexpr const char* programName = "conicarr";

ConicTables conicTables;

// A closed standard stream would hand its number to the array file, and the
// console text would land in it: hold each closed one with /dev/null.
void holdStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int held = open("/dev/null", O_RDWR);
            if (held >= 0 && held != fd)
                close(held);
        }
    }
}

}  // namespace

int main()
{
    // A console that goes away must not end the run, nor may a file size
    // limit: both then show up as failed writes.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    ConsoleStream console = openConsole();
    holdStandardStreams();

    ArrayFileStream arrayFile = openConicArray();

    writeText(console, "The Quellith V1.00.");
    endLine(console);
    endLine(console);
    writeText(console, "Computing...  Wait a Minute...");
    endLine(console);

    buildConicTables(conicTables, console);
    endLine(console);

    writeText(console, "Make conic header file..");
    if (saveConicArray(arrayFile, conicTables)) {
        writeText(console, "Array saved.");
        endLine(console);
        return 0;
    }
    endLine(console);
    std::fprintf(stderr, "%s: %s: %s\n", programName, conicArrayName, std::strerror(arrayFile.error));
    return 1;
}
