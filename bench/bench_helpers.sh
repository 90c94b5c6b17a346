# Sourced by the bench scripts (run_bench.sh, compare_builds.sh): the CPU
# the measured programs run pinned to, and the medians of their figures.

# allowed_cpus: the CPUs this process may run on, one a line, from its
# affinity list (taskset -cp: "0-3,8,10-11"), which under taskset or a
# cgroup's cpuset need not be 0 to nproc - 1.
allowed_cpus() {
    local range
    for range in $(taskset -cp $$ | sed 's/.*: //' | tr ',' ' '); do
        case "$range" in
        *-*) seq "${range%-*}" "${range#*-}" ;;
        *) echo "$range" ;;
        esac
    done
}

# pin_cpu SCRIPT: sets pin, the command that runs a measured program pinned
# (taskset -c CPU), cpu, and pinned, which says so: CONICARR_BENCH_CPU, or
# else the last CPU this process may use. A CPU outside that set stops
# SCRIPT with status 2. Without taskset, pin is empty and pinned says why.
pin_cpu() {
    local cpus
    pin=()
    cpu=""
    pinned="not pinned (taskset, from util-linux, is missing)"
    command -v taskset >/dev/null || return 0
    cpus=$(allowed_cpus)
    cpu=${CONICARR_BENCH_CPU:-$(echo "$cpus" | tail -n 1)}
    if ! echo "$cpus" | grep -qx -- "$cpu"; then
        echo "$1: CONICARR_BENCH_CPU=$cpu is not among the CPUs this process may use: $(echo $cpus)" >&2
        exit 2
    fi
    pin=(taskset -c "$cpu")
    pinned="pinned to CPU $cpu (of $(echo "$cpus" | wc -l) allowed)"
}

# median FILE: the median of the numbers in FILE, one a line.
median() {
    sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# summary FILE: the median of the numbers in FILE, one a line, with their
# lowest and highest.
summary() {
    sort -g "$1" | awk -v m="$(median "$1")" '{ v[NR] = $1 }
        END { printf "%.3f (rounds from %.3f to %.3f)", m, v[1], v[NR] }'
}

# hyperfine_medians JSON: the median time of each command of a hyperfine
# export (--export-json), in the commands' order, one a line.
hyperfine_medians() {
    grep -o '"median": *[0-9.e+-]*' "$1" | sed 's/.*: *//'
}
