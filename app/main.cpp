// conicarr: builds the conic array and saves it to "conicarr.arr" in the
// current directory, reporting progress on standard output.

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>

#include <cstdio>

#include "console_stream.h"
#include "host.h"

namespace {

constexpr const char* programName = "conicarr";

conicarr::ConicTables conicTables;

}  // namespace

int main()
{
    ignoreWriteSignals();
    ConsoleStream console = openConsole();
    holdStandardStreams();

    conicarr::ArrayFileStream arrayFile = conicarr::openConicArray();

    writeText(console, "The Quellith V1.00.");
    endLine(console);
    endLine(console);
    writeText(console, "Computing...  Wait a Minute...");
    endLine(console);

    conicarr::buildConicTables(conicTables, conicarr::reportTo([&console](int) { writeText(console, "."); }));
    endLine(console);

    writeText(console, "Make conic header file..");
    const conicarr::ArrayFileStatus saved = conicarr::saveConicArray(arrayFile, conicTables);
    if (saved.ok()) {
        writeText(console, "Array saved.");
        endLine(console);
        return 0;
    }
    endLine(console);
    std::fprintf(stderr, "%s: %s: %s\n", programName, conicarr::conicArrayName,
                 conicarr::arrayFileMessage(saved).text);
    return 1;
}
