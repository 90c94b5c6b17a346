// A shared library of the parent's with conicarr linked into it, as a
// plugin would be: it links only if conicarr is position-independent.

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>

#include <zlib.h>

namespace {

conicarr::ConicTables tables;

unsigned long crcOf(const std::uint8_t* bytes)
{
    return crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(conicarr::tableCells));
}

}  // namespace

extern "C" int conicPluginTablesExact()
{
    conicarr::buildConicTables(tables);
    return crcOf(tables.angle) == 0xD0C023BD && crcOf(tables.depth) == 0xB330B699;
}
