// conicarr: builds the conic array and saves it to "conicarr.arr" in the
// current directory, reporting progress on standard output.

#include <cstdio>
#include <cstring>

#include "conic_array_file.h"
#include "conic_generator.h"
#include "conic_tables.h"
#include "console_stream.h"
#include "host.h"

namespace {

constexpr const char* programName = "conicarr";

ConicTables conicTables;

}  // namespace

int main()
{
    ignoreWriteSignals();
    ConsoleStream console = openConsole();
    holdStandardStreams();

    ArrayFileStream arrayFile = openConicArray();

    writeText(console, "The Quellith V1.00.");
    endLine(console);
    endLine(console);
    writeText(console, "Computing...  Wait a Minute...");
    endLine(console);

    auto dot = [&console](int) { writeText(console, "."); };
    buildConicTables(conicTables, reportTo(dot));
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
