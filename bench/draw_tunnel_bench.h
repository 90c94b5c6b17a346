// The drawTunnel benchmarks' parts that conic_bench's main runs: the
// benchmarks of each renderer path this processor supports, registered at
// run time, and the summary of the medians.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

void registerTunnelPathBenchmarks();
void printTunnelSummary(const std::map<std::string, double>& medians);
