#!/usr/bin/env bash
# make bench: how fast conicarr is, against what, on which machine.
#  1. buildConicTables, the portable kernel and each vector kernel against
#     the straightforward sweep, warm, in one process (Google Benchmark), and
#     buildConicTables' first call in fresh processes;
#  2. the whole run of conicarr against the floor, conicarr's own run with a
#     builder that computes nothing but prefaults and writes every page of the
#     tables: the same system calls (CI checks them with strace) and the same
#     console and file writes (hyperfine, paired rounds);
#  3. the instructions of the whole runs (callgrind), when valgrind is here.
# The measured programs run pinned to one CPU of this process's allowed set;
# the rest of this script does not, so that it never takes that CPU's time.
#   bench/run_bench.sh [BUILD_DIR]     (CONICARR_BENCH_CPU=N picks the CPU)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
conicarr=$build/conicarr
reference=$build/bench/conicarr_reference
floor=$build/bench/conicarr_floor
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=bench_helpers.sh
. "$(dirname "$0")/bench_helpers.sh"
pin_cpu "make bench"

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
family=$(sed -n 's/^cpu family[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
number=$(sed -n 's/^model[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
hypervisor=$(lscpu 2>/dev/null | sed -n 's/^Hypervisor vendor:[[:space:]]*//p')
machine="${model:-$(uname -m)}${family:+, family $family model $number}, $(nproc --all) CPUs${hypervisor:+, under $hypervisor}, Linux $(uname -r)"

echo "== the samples (counted from the geometry, not timed)"
"$build/bench/sample_counts"
echo

echo "== buildConicTables and the kernels against the straightforward sweep (Google Benchmark, $pinned)"
if ! "${pin[@]}" "$build/bench/conic_bench" >"$scratch/bench.txt" 2>"$scratch/bench.err"; then
    cat "$scratch/bench.txt" "$scratch/bench.err" >&2
    exit 1
fi
# The library prints its context on standard error: the machine as it sees
# it, then its warnings, which say something of the package, not of
# conicarr. Debian builds libbenchmark without NDEBUG, so it calls itself a
# debug build: its own checks are on, and they run when a batch of
# iterations starts and stops, not in the loop being timed, which is
# compiled here with the build's flags.
grep -v -e '^\*\*\*WARNING\*\*\* Library was built as DEBUG' -e '^\*\*\*WARNING\*\*\* CPU scaling is enabled' \
    "$scratch/bench.err" || true
if grep -q 'Library was built as DEBUG' "$scratch/bench.err"; then
    echo "(Google Benchmark's 'Library was built as DEBUG' is about Debian's libbenchmark, built without NDEBUG:"
    echo " its checks run as a batch of iterations starts and stops, not in the timed loop, which is this build's code)"
fi
if grep -q 'CPU scaling is enabled' "$scratch/bench.err"; then
    echo "(Google Benchmark found a CPU frequency governor other than 'performance': the clock may change between"
    echo " runs; the figures below are medians of 15 repetitions, and the kernels are compared within one run)"
fi
cat "$scratch/bench.txt"
kernel=$(sed -n 's/^kernel: //p' "$scratch/bench.txt")
speedup=$(sed -n 's/^buildConicTables: \([0-9.]*\)x faster than the straightforward sweep.*/\1/p' "$scratch/bench.txt")
medians=$(sed -n 's/^buildConicTables: .* faster than the straightforward sweep (medians \([0-9]*\) us, \([0-9]*\) us.*/\1 us against \2 us/p' "$scratch/bench.txt")
cold=$(sed -n 's/^buildConicTables, first call in a fresh process: \(.*\)/\1/p' "$scratch/bench.txt")
portable=$(sed -n 's/^portable kernel: \([0-9.]*\)x faster.*/\1/p' "$scratch/bench.txt")
demo=$(sed -n 's/^buildConicTables: \([0-9.]*\)x faster than the demo sweep (medians \([0-9]*\) us, \([0-9]*\) us.*/\1x (\2 us against \3 us)/p' "$scratch/bench.txt")

if ! command -v hyperfine >/dev/null; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        echo "== installing hyperfine"
        apt-get -o DPkg::Lock::Timeout=600 update -qq &&
            DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq hyperfine >/dev/null
    else
        echo "make bench needs hyperfine: sudo apt-get install hyperfine" >&2
        exit 1
    fi
fi

# The machine's load drifts, so the two programs are timed in pairs of
# short hyperfine rounds, one right after the other, and the ratio is the
# median of the rounds' ratios of medians. Every run is a fresh process
# whose standard output is /dev/null and whose array file is written in a
# directory of its own; the programs are started directly, not by a shell.
rounds=15 runs=40 warmup=10
filesystem=$(df --output=fstype "$scratch" 2>/dev/null | tail -n 1 || echo "unknown")
echo
echo "== the whole run against the floor (hyperfine, $rounds paired rounds of $runs runs each after $warmup warm-up runs, $pinned)"
ratios=""
outliers=0
: >"$scratch/conicarr.times"
: >"$scratch/floor.times"
for round in $(seq "$rounds"); do
    (cd "$scratch" && "${pin[@]}" hyperfine -N --style none --output=null --warmup "$warmup" --runs "$runs" \
        --export-json "$scratch/run.json" --command-name conicarr "$conicarr" --command-name floor "$floor") \
        >/dev/null 2>"$scratch/round.err"
    # hyperfine's one warning here says that some runs took far longer than
    # the rest: the machine's other work. The ratio is of medians, which a
    # few such runs barely move; anything else it says is passed on.
    outliers=$((outliers + $(grep -c 'Statistical outliers were detected' "$scratch/round.err" || true)))
    grep -v -e 'Statistical outliers were detected' -e '^[[:space:]]*$' "$scratch/round.err" >&2 || true
    # The export lists the two commands in order, each with its "times".
    awk -v a="$scratch/conicarr.times" -v b="$scratch/floor.times" '
        /"command":/ { command++ }
        /"times": *\[/ { times = 1; next }
        times && /\]/ { times = 0; next }
        times { gsub(/[ ,]/, ""); print >> (command == 1 ? a : b) }' "$scratch/run.json"
    ratio=$(hyperfine_medians "$scratch/run.json" |
        awk 'NR == 1 { a = $1 } NR == 2 { b = $1 } END { printf "%.3f", a / b }')
    ratios="$ratios $ratio"
done

# spread FILE: the median, the 10th and the 90th percentile, in ms.
spread() {
    sort -g "$1" | awk '{ v[NR] = $1 * 1000 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "median %.3f ms, 10%% of runs under %.3f ms, 90%% under %.3f ms, %d runs", m, v[int(NR * 0.1) + 1], v[int(NR * 0.9)], NR }'
}
printf '%-9s %s\n' conicarr "$(spread "$scratch/conicarr.times")" floor "$(spread "$scratch/floor.times")"
echo "ratios of the rounds' medians:$ratios"
if [ "$outliers" -gt 0 ]; then
    echo "(hyperfine found statistical outliers in $outliers of the $((2 * rounds)) series: runs slowed by the machine's other work;"
    echo " the ratio is of medians, which a few such runs barely move)"
fi
wall=$(echo $ratios | tr ' ' '\n' >"$scratch/ratios" && median "$scratch/ratios")
wall=$(printf '%.2f' "$wall")

instructions() {
    (cd "$scratch" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null) |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
count_ratio=""
echo
if command -v valgrind >/dev/null; then
    echo "== instructions of the whole run (callgrind, one run each)"
    ours=$(instructions "$conicarr")
    plain=$(instructions "$reference")
    io=$(instructions "$floor")
    printf '%-40s %12s\n' conicarr "$ours" "the run with the straightforward sweep" "$plain" floor "$io"
    count_ratio=$(awk -v a="$ours" -v b="$plain" 'BEGIN { printf "%.2f", a / b }')
else
    echo "(valgrind is not installed: no instruction counts; apt-get install valgrind)"
fi

echo
echo "== summary"
echo "machine: $machine; the measured programs $pinned"
echo "buildConicTables ($kernel kernel), warm, against the straightforward sweep, medians of 15 repetitions in one process:"
echo "    ${speedup}x (${medians}; target at least 12x)"
echo "buildConicTables against the straightforward sweep written for speed (bench/demo_sweep.cpp), the same way:"
echo "    ${demo}"
echo "buildConicTables, first call in a fresh process: ${cold}"
echo "portable kernel against the straightforward sweep, the same way: ${portable}x (target at least 3x)"
echo "whole run of conicarr against the floor (the same run, system calls and writes, the tables prefaulted and written, not computed),"
echo "    a fresh process a run, standard output to /dev/null, conicarr.arr written in a new directory in $(dirname "$scratch") ($filesystem):"
echo "    ${wall} (median of $rounds paired rounds' ratios of medians; target at most 1.5)"
if [ -n "$count_ratio" ]; then
    echo "instructions of the whole run, conicarr against the same run with the straightforward sweep (callgrind):"
    echo "    ${count_ratio} (target at most 0.11)"
fi
