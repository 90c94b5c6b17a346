// Builds the tables in memory at start-up, as a program drawing the tunnel
// would, saves and loads them through the library, and checks both against
// the defining CRC-32s. Status 0 when all is exact.

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>

#include <cstdio>
#include <cstring>
#include <zlib.h>

// A name of the program's own that the library's must not clash with.
const int screenColumns = 640;

namespace {

conicarr::ConicTables tables;
conicarr::ConicTables loaded;

unsigned long crcOf(const std::uint8_t* bytes)
{
    return crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(conicarr::tableCells));
}

}  // namespace

int main()
{
    int directions = 0;
    conicarr::buildConicTables(tables, [&directions](int) { ++directions; });
    std::printf("directions %d, angle %#lx, depth %#lx (screen %d wide here)\n", directions, crcOf(tables.angle),
                crcOf(tables.depth), screenColumns);

    conicarr::ArrayFileStream file = conicarr::openConicArray("consumer.arr");
    conicarr::ArrayFileStatus status = conicarr::saveConicArray(file, tables);
    if (status.ok())
        status = conicarr::loadConicArray("consumer.arr", loaded);
    if (!status.ok()) {
        std::fprintf(stderr, "conic_consumer: consumer.arr: %s\n", conicarr::arrayFileMessage(status).text);
        return 1;
    }
    const bool exact = directions == 2048 && crcOf(tables.angle) == 0xD0C023BD && crcOf(tables.depth) == 0xB330B699 &&
                       std::memcmp(&tables, &loaded, sizeof tables) == 0;
    return exact ? 0 : 1;
}
