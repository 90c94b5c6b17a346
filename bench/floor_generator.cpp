// conicarr_floor: the whole run's console and file writes, and no sweep. The
// file it saves holds zeros.
#include "conic_tables.h"

void buildConicTables(ConicTables&, ConsoleStream& console)
{
    for (int a = 0; a < 2048; ++a)
        writeText(console, ".");
}
