/*
 * Fills each table set on its first request and returns the same static object afterwards.
 */
#include "table_checks.h"

#include <conicarr/conic_generator.h>
#include "internal/straightforward_sweep.h"

namespace conicarr {

const ConicTables& builtTables()
{
    static ConicTables tables;
    // Initializing this static runs the builder exactly once, even when threads race; the comma
    // supplies the bool.
    static const bool built = (buildConicTables(tables), true);
    (void)built;
    return tables;
}

const ConicTables& referenceTables()
{
    static ConicTables tables;
    static const bool built = (detail::straightforwardSweep(tables), true);
    (void)built;
    return tables;
}

}  // namespace conicarr
