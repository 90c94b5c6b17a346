// Builds the tables in memory at start-up, as a program drawing the tunnel
// would, saves and loads them through the library, and checks both against
// the defining CRC-32s. Status 0 when all is exact.

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>

#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace {

ConicTables tables;
ConicTables loaded;

unsigned long crcOf(const std::uint8_t* bytes)
{
    return crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(tableCells));
}

}  // namespace

int main()
{
    int directions = 0;
    auto count = [&directions](int) { ++directions; };
    buildConicTables(tables, reportTo(count));
    std::printf("directions %d, angle %#lx, depth %#lx\n", directions, crcOf(tables.angle), crcOf(tables.depth));

    ArrayFileStream file = openConicArray("consumer.arr");
    const bool saved = saveConicArray(file, tables);
    const ArrayLoad load = loadConicArray("consumer.arr", loaded);
    if (!saved || load.error != 0) {
        std::fprintf(stderr, "conic_consumer: consumer.arr: %s\n", std::strerror(saved ? load.error : file.error));
        return 1;
    }
    const bool exact = directions == 2048 && crcOf(tables.angle) == 0xD0C023BD &&
                       crcOf(tables.depth) == 0xB330B699 && std::memcmp(&tables, &loaded, sizeof tables) == 0;
    return exact ? 0 : 1;
}
