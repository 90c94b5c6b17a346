#include "table_checks.h"

#include <zlib.h>

#include <conicarr/conic_generator.h>
#include "reference_sweep.h"

namespace conicarr {

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes)
{
    return static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

const ConicTables& builtTables()
{
    static ConicTables tables;
    static const bool built = (buildConicTables(tables), true);
    (void)built;
    return tables;
}

const ConicTables& referenceTables()
{
    static ConicTables tables;
    static const bool built = (referenceSweep(tables), true);
    (void)built;
    return tables;
}

}  // namespace conicarr
