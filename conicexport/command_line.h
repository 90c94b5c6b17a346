// conicexport's command line.
#pragma once

#include <conicarr/conic_array_file.h>

#include <cstddef>
#include <string>

#include "export_stream.h"
#include "source_forms.h"

inline constexpr const char* programName = "conicexport";

struct Options {
    std::string file = conicarr::conicArrayName;  // "-": standard input
    bool fileGiven = false;
    bool build = false;  // the tables built here, no file read
    bool check = false;
    bool formGiven = false;
    Form form = Form::CArray;
    Layout layout = Layout::Tables;
    std::size_t bankSize = 0;  // 0: one file
    std::string output;        // empty or "-": standard output, or the current directory for several files
};

// Parses the command line into options; returns -1 to go on, or the status
// to exit with, having said why.
int parseCommandLine(int argc, char** argv, Options& options);

// "conicexport: why" and the usage on standard error; status 2.
int usageError(const std::string& why);
