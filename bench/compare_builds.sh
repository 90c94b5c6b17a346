#!/usr/bin/env bash
# This build against another, side by side: the whole run of conicarr, the
# first buildConicTables in a fresh process (without progress, and with a
# progress callback under the starting mode and under upward rounding,
# where the floating-point mode's handling around each call shows) and the
# warm one, measured in
# interleaved rounds on one pinned CPU, so that the machine's drift falls on
# both alike. Each figure is the median of the rounds' ratios (this build's
# time over the other's, below 1 is faster), with the lowest and highest.
#   bench/compare_builds.sh OTHER_BUILD [THIS_BUILD] [ROUNDS]
# Both builds need the benchmarks (cmake -DCONICARR_BENCH=ON). The other is
# usually a worktree of an older commit:
#   git worktree add /tmp/base COMMIT && cmake -S /tmp/base -B /tmp/base/build \
#       -DCONICARR_BENCH=ON && cmake --build /tmp/base/build
set -euo pipefail

other=$(cd "$1" && pwd)
this=$(cd "${2:-build}" && pwd)
rounds=${3:-15}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for build in "$other" "$this"; do
    for program in conicarr bench/conic_bench; do
        [ -x "$build/$program" ] || { echo "compare_builds: $build/$program: not built" >&2; exit 2; }
    done
done
command -v hyperfine >/dev/null || { echo "compare_builds: needs hyperfine (apt-get install hyperfine)" >&2; exit 2; }
# The first build with a progress callback (bench/first_build_progress.cpp,
# public interface only) is compiled here against each build's static
# library, the same way for both, so that an older commit without it is
# measured too.
for build in "$other" "$this"; do
    source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
    [ -f "$build/conic/libconicarr.a" ] || { echo "compare_builds: $build: no static libconicarr.a" >&2; exit 2; }
    "${CXX:-c++}" -std=c++20 -O2 -I"$source/conic/include" "$(dirname "$0")/first_build_progress.cpp" \
        "$build/conic/libconicarr.a" -o "$scratch/progress-$([ "$build" = "$this" ] && echo this || echo other)"
done

# shellcheck source=bench_helpers.sh
. "$(dirname "$0")/bench_helpers.sh"
pin_cpu compare_builds
model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "machine: ${model:-$(uname -m)}, $(nproc --all) CPUs, Linux $(uname -r); $pinned; $rounds rounds"
echo "this:  $this"
echo "other: $other"

# bench BUILD: "COLD WARM" in microseconds, from one run of conic_bench
# timing only buildConicTables (its 15 repetitions, short ones), which
# then times the first call in 31 fresh processes.
bench() {
    "${pin[@]}" "$1/bench/conic_bench" --benchmark_filter='^BM_buildConicTables/' --benchmark_min_time=0.05 2>/dev/null |
        sed -n 's/^buildConicTables, first call in a fresh process: \([0-9.]*\) us.*warm: \([0-9.]*\) us.*/\1 \2/p'
}

# progress WHICH [--upward]: the median of 31 fresh processes' first build
# with a progress callback, in microseconds.
progress() {
    local which=$1 _
    shift
    for _ in $(seq 31); do "${pin[@]}" "$scratch/progress-$which" "$@"; done >"$scratch/samples"
    median "$scratch/samples"
}

: >"$scratch/run" && : >"$scratch/cold" && : >"$scratch/warm" && : >"$scratch/progress" && : >"$scratch/upward"
for round in $(seq "$rounds"); do
    # The order alternates, so that neither build always goes first.
    if [ $((round % 2)) -eq 1 ]; then first=$other second=$this; else first=$this second=$other; fi
    read -r cold1 warm1 <<<"$(bench "$first")"
    read -r cold2 warm2 <<<"$(bench "$second")"
    if [ "$first" = "$this" ]; then ours="$cold1 $warm1" theirs="$cold2 $warm2"; else ours="$cold2 $warm2" theirs="$cold1 $warm1"; fi
    (cd "$scratch" && "${pin[@]}" hyperfine -N --style none --output=null --warmup 10 --runs 40 \
        --export-json "$scratch/round.json" "$first/conicarr" "$second/conicarr") >/dev/null 2>&1
    medians=$(hyperfine_medians "$scratch/round.json" | paste -sd ' ')
    read -r m1 m2 <<<"$medians"
    [ "$first" = "$this" ] && run=$(awk -v a="$m1" -v b="$m2" 'BEGIN { print a / b }') ||
        run=$(awk -v a="$m2" -v b="$m1" 'BEGIN { print a / b }')
    echo "$run" >>"$scratch/run"
    read -r oc ow <<<"$ours"
    read -r tc tw <<<"$theirs"
    awk -v a="$oc" -v b="$tc" 'BEGIN { print a / b }' >>"$scratch/cold"
    awk -v a="$ow" -v b="$tw" 'BEGIN { print a / b }' >>"$scratch/warm"
    printf 'round %2d: whole run %.3f, first call %.3f (%s us against %s), warm %.3f (%s us against %s)\n' "$round" \
        "$run" "$(tail -n 1 "$scratch/cold")" "$oc" "$tc" "$(tail -n 1 "$scratch/warm")" "$ow" "$tw"
    for mode in progress upward; do
        option=$([ "$mode" = upward ] && echo --upward || true)
        if [ "$first" = "$this" ]; then
            op=$(progress this $option) tp=$(progress other $option)
        else
            tp=$(progress other $option) op=$(progress this $option)
        fi
        awk -v a="$op" -v b="$tp" 'BEGIN { print a / b }' >>"$scratch/$mode"
        printf '          first call with progress%s %.3f (%s us against %s)\n' \
            "$([ "$mode" = upward ] && echo ", rounding upward," || true)" "$(tail -n 1 "$scratch/$mode")" "$op" "$tp"
    done
done

echo "this build over the other, medians of $rounds rounds' ratios:"
echo "  whole run of conicarr (hyperfine, 40 runs a round): $(summary "$scratch/run")"
echo "  first buildConicTables in a fresh process (median of 31 a round): $(summary "$scratch/cold")"
echo "  warm buildConicTables (median of 15 repetitions a round): $(summary "$scratch/warm")"
echo "  first buildConicTables with a progress callback (median of 31 a round): $(summary "$scratch/progress")"
echo "    the caller rounding upward: $(summary "$scratch/upward")"
