/*
 * Carries out one run: settles signals and streams, opens the array file, has the given builder
 * fill one static set of tables, then saves them and turns the result into an exit status. The
 * builder reports back through printDot, and the save through a Save passed as a bare context
 * pointer. Both the same-file check and the standard streams must be dealt with before console
 * text goes out.
 */
#include "conicarr_run.h"

#include <conicarr/conic_array_file.h>

#include <cstdio>

#include "console_stream.h"
#include "host.h"

namespace {

constexpr const char* programName = "conicarr";

conicarr::ConicTables conicTables;

void printDot(void* console, int)
{
    writeText(*static_cast<ConsoleStream*>(console), ".");
}

struct Save {
    conicarr::ArrayFileStream& file;
    conicarr::ArrayFileStatus status;
};

void saveTables(void* context)
{
    Save& save = *static_cast<Save*>(context);
    save.status = conicarr::saveConicArray(save.file, conicTables);
}

}  // namespace

int runConicarr(TableBuilder build)
{
    ignoreWriteSignals();
    // Asked before the closed streams are held: afterwards a closed standard output would be the
    // null device and count as open.
    ConsoleStream console = openConsole();
    holdStandardStreams();

    conicarr::ArrayFileStream arrayFile = conicarr::openConicArray();
    // conicarr > conicarr.arr: the console text would land inside the
    // tables, so neither is written.
    if (conicarr::holdsSameFile(arrayFile, standardOutputDescriptor)) {
        std::fprintf(stderr, "%s: %s: standard output is the array file\n", programName, conicarr::conicArrayName);
        return 1;
    }

    writeText(console, "The Quellith V1.00.");
    endLine(console);
    endLine(console);
    writeText(console, "Computing...  Wait a Minute...");
    endLine(console);

    build(conicTables, conicarr::DirectionDone{printDot, &console});
    endLine(console);

    writeText(console, "Make conic header file..");
    Save save{arrayFile, {}};
    withStopSignalsHeld(saveTables, &save);
    const conicarr::ArrayFileStatus saved = save.status;
    if (saved.ok()) {
        writeText(console, "Array saved.");
        endLine(console);
        return 0;
    }
    endLine(console);
    std::fprintf(stderr, "%s: %s: %s\n", programName, conicarr::conicArrayName, conicarr::arrayFileMessage(saved).text);
    return 1;
}
