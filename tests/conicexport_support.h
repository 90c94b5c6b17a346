// What both conicexport tests need: the program, the file it reads, the
// packed table computed here, and commands run through the shell.
#pragma once

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include <conicarr/conic_tables.h>
#include "program_runner.h"
#include "table_checks.h"

inline RunOptions conicexport(std::vector<std::string> args)
{
    RunOptions options;
    options.program = CONICEXPORT_BINARY;
    options.args = std::move(args);
    return options;
}

// conicarr.arr as conicarr writes it.
inline std::string tablesFile()
{
    const conicarr::ConicTables& t = conicarr::builtTables();
    return std::string(reinterpret_cast<const char*>(t.angle), conicarr::tableCells) +
           std::string(reinterpret_cast<const char*>(t.depth), conicarr::tableCells);
}

inline std::string angleTable()
{
    return tablesFile().substr(0, conicarr::tableCells);
}

inline std::string depthTable()
{
    return tablesFile().substr(conicarr::tableCells);
}

// The packed table, each entry depth << 8 | angle in the byte order asked.
inline std::string packedTable(bool littleEndian)
{
    const conicarr::ConicTables& t = conicarr::builtTables();
    std::string bytes;
    for (std::size_t i = 0; i < conicarr::tableCells; ++i) {
        const unsigned entry = static_cast<unsigned>(t.depth[i]) << 8 | t.angle[i];
        const char low = static_cast<char>(entry & 0xFF);
        const char high = static_cast<char>(entry >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// The directory of the program under test, so that commands name it as a
// user would, "conicexport".
inline std::string pathWithConicexport()
{
    const char* path = std::getenv("PATH");
    return "PATH=" + std::filesystem::path(CONICEXPORT_BINARY).parent_path().string() + ":" +
           (path != nullptr ? path : "/usr/bin:/bin");
}

// Runs script with sh -e in dir.
inline RunResult runShell(const std::filesystem::path& dir, const std::string& script)
{
    RunOptions options;
    options.program = "/bin/sh";
    options.args = {"-ec", script};
    options.environment = {pathWithConicexport()};
    return runProgram(dir, options);
}

// Whether a program of that name is on PATH.
inline bool haveTool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}
