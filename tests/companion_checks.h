// What the tests of every companion check alike.
#pragma once

#include <string>

#include "program_runner.h"

// Runs program (its path and environment; the arguments are set here) with
// --help, -h and --version. Each writes the usage (from usageLine) or
// "name VERSION" to standard output, and nothing else, anywhere; to
// /dev/full each says "name: standard output: reason" and exits 1.
void expectHelpAndVersion(RunOptions program, const std::string& name, const std::string& usageLine);
