// The tables conicexport works on: read from a file or standard input, as
// conicview reads them, or built here.
#pragma once

#include <conicarr/conic_tables.h>

#include <string>

// Reads the tables from file ("-": standard input). On a failure returns
// the status to exit with, having said why; a file longer than the tables
// gets a note on standard error saying which bytes were used.
int readTables(const std::string& file, conicarr::ConicTables& tables);

// The name a failure or note about file gives: "standard input" for "-".
std::string inputName(const std::string& file);

// "conicexport: name: reason" on standard error; status 1.
int fail(const std::string& name, const std::string& reason);
