// --check: whether a file holds conicarr's tables.
#pragma once

#include <conicarr/conic_tables.h>

#include <string>

// Prints the CRC-32 of each table of the file's and says whether it is
// conicarr's, whose CRCs are those of the tables built here; status 0 only
// when both are, 1 otherwise, with a failure naming the table that differs.
int checkTables(const std::string& name, const conicarr::ConicTables& tables);
