/*
 * Compares a file's angle and depth tables with freshly built ones by CRC-32, printing a line for
 * each on standard output. Only then does it report any difference as a failure on standard error,
 * which sets the exit status.
 */
#include "table_check.h"

#include <conicarr/conic_generator.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <cstdio>

#include "command_line.h"
#include "export_stream.h"
#include "table_input.h"

using conicarr::tableCells;

namespace {

bool allZero(const std::uint8_t* table)
{
    return std::all_of(table, table + tableCells, [](std::uint8_t b) { return b == 0; });
}

}  // namespace

int checkTables(const std::string& name, const conicarr::ConicTables& tables)
{
    // Static, to keep 128,000 bytes of tables off the stack.
    static conicarr::ConicTables built;
    conicarr::buildConicTables(built);
    struct Table {
        const char* name;
        const std::uint8_t* cells;
        std::uint32_t crc;
        std::uint32_t conicarrs;
    };
    const Table checked[] = {
        {"angle", tables.angle, crc32Of(tables.angle, tableCells), crc32Of(built.angle, tableCells)},
        {"depth", tables.depth, crc32Of(tables.depth, tableCells), crc32Of(built.depth, tableCells)},
    };
    std::string differing;
    for (const Table& table : checked) {
        const bool same = table.crc == table.conicarrs;
        std::printf("%s: %s CRC-32 %s, %s%s\n", name.c_str(), table.name, crcText(table.crc).c_str(),
                    same ? "conicarr's" : "not conicarr's ", same ? "" : crcText(table.conicarrs).c_str());
        if (!same) {
            if (!differing.empty())
                differing += " and ";
            differing += std::string("the ") + table.name + " table" + (allZero(table.cells) ? " (all zero)" : "");
        }
    }
    // printf only fills a buffer, so a full disk or closed output may first show here.
    if (std::fflush(stdout) != 0)
        return fail("standard output", std::strerror(errno));
    if (differing.empty())
        return 0;
    // " and " is present only when both tables differ, which calls for the plural verb.
    std::string reason = "not conicarr's tables: " + differing + " differ" +
                         (differing.find(" and ") != std::string::npos ? "" : "s");
    // The angle table comes first in the file, so a partly written one can have it right and the
    // depth still zero.
    if (checked[0].crc == checked[0].conicarrs && allZero(tables.depth))
        reason += "; a file read while conicarr was writing it?";
    return fail(name, reason);
}
