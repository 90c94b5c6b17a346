#!/usr/bin/env bash
# make bench: buildConicTables and its portable kernel against the
# straightforward sweep (Google Benchmark), the whole run against the I/O-only
# floor (hyperfine), and the instruction counts of the whole runs
# (callgrind), as ratios.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
conicarr=$build/conicarr
reference=$build/bench/conicarr_reference
floor=$build/bench/conicarr_floor
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The measured programs run pinned to one core (the last, or
# CONICARR_BENCH_CPU), the run being one thread; the rest of this script
# does not, so that tee and the shell never take that core's time.
pin=()
if command -v taskset >/dev/null; then
    pin=(taskset -c "${CONICARR_BENCH_CPU:-$(($(nproc) - 1))}")
fi

echo "== buildConicTables and the portable kernel against the straightforward sweep"
"${pin[@]}" "$build/bench/conic_bench" >"$scratch/bench.txt"
cat "$scratch/bench.txt"
speedup=$(sed -n 's/^buildConicTables: \([0-9.]*\)x faster.*/\1/p' "$scratch/bench.txt")
cold=$(sed -n 's/^buildConicTables, first call in a fresh process: \(.*\)/\1/p' "$scratch/bench.txt")
portable=$(sed -n 's/^portable kernel: \([0-9.]*\)x faster.*/\1/p' "$scratch/bench.txt")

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

# The machine's load drifts, so the two programs are timed in pairs of short
# hyperfine rounds, one right after the other, and the ratio is the median of
# the rounds' ratios of medians. The runs write their array file in scratch.
echo "== the whole run against the I/O-only floor (hyperfine, paired rounds)"
rounds=15
ratios=""
for round in $(seq "$rounds"); do
    (cd "$scratch" && "${pin[@]}" hyperfine -N --style none --warmup 10 --runs 40 --export-json "$scratch/run.json" \
        --command-name conicarr "$conicarr" --command-name floor "$floor" >/dev/null)
    ratio=$(grep -o '"median": *[0-9.e+-]*' "$scratch/run.json" | sed 's/.*: *//' |
        awk 'NR == 1 { a = $1 } NR == 2 { b = $1 } END { printf "%.3f", a / b }')
    ratios="$ratios $ratio"
done
(cd "$scratch" && "${pin[@]}" hyperfine -N --warmup 20 --runs 200 --command-name conicarr "$conicarr" \
    --command-name floor "$floor")
echo "ratios of the rounds:$ratios"
wall=$(echo $ratios | tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')

instructions() {
    (cd "$scratch" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null) |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
count_ratio=""
if command -v valgrind >/dev/null; then
    echo "== instructions of the whole run (callgrind)"
    ours=$(instructions "$conicarr")
    plain=$(instructions "$reference")
    io=$(instructions "$floor")
    printf '%-16s %12s\n' conicarr "$ours" straightforward "$plain" "I/O floor" "$io"
    count_ratio=$(awk -v a="$ours" -v b="$plain" 'BEGIN { printf "%.2f", a / b }')
else
    echo "(valgrind is not installed: no instruction counts; apt-get install valgrind)"
fi

echo
echo "== ratios ($(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'))"
echo "buildConicTables speed-up over the straightforward sweep: ${speedup}x (target at least 12x)"
echo "buildConicTables, first call in a fresh process:           ${cold}"
echo "portable kernel speed-up over the straightforward sweep:  ${portable}x (target at least 3x)"
[ -n "$count_ratio" ] &&
    echo "whole-run instructions, conicarr / straightforward:       ${count_ratio} (target at most 0.11)"
echo "whole-run wall time, conicarr / I/O-only floor:          ${wall} (median of $rounds paired rounds; target at most 1.5)"
