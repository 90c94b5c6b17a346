#!/usr/bin/env bash
# The Windows conicarr.exe under wine, against the native conicarr: the same
# file, the same console with every line ended CR LF, a created file its
# owner can write again, a longer file's tail kept, closed standard output
# held, standard output on the array file refused, and the failure path.
#   tests/windows_run_check.sh build-win/conicarr.exe build/conicarr
# WINEPREFIX, if set, is the prefix to use; it is made on the first run.
set -euo pipefail

exe=$(realpath "$1")
native=$(realpath "$2")
export WINEDEBUG=-all
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run NAME: runs conicarr.exe in a fresh directory NAME under scratch, with
# out, err and status beside it.
run() {
    local dir=$scratch/$1
    shift
    mkdir -p "$dir"
    set +e
    (cd "$dir" && wine "$exe" "$@" >"$dir.out" 2>"$dir.err")
    echo $? >"$dir.status"
    set -e
}

expect_status() {
    [ "$(cat "$scratch/$1.status")" = "$2" ] || fail "$1: status $(cat "$scratch/$1.status"), not $2"
}

expect_same() {
    cmp -s "$2" "$3" || fail "$1: $2 and $3 differ"
}

crlf() { sed 's/$/\r/' "$1"; }

mkdir "$scratch/native"
(cd "$scratch/native" && "$native" >"$scratch/native.out")
crlf "$scratch/native.out" >"$scratch/expected.out"
head -n 4 "$scratch/native.out" >"$scratch/failed.out"
echo "Make conic header file.." >>"$scratch/failed.out"
reference=$scratch/native/conicarr.arr

# Makes the prefix, if need be, so that its messages stay out of the runs.
wineboot --init >/dev/null 2>&1 || true

echo "== a normal run"
run fresh
# wine without its 32-bit half exits 0 having run nothing.
[ -s "$scratch/fresh.out" ] || [ -e "$scratch/fresh/conicarr.arr" ] ||
    fail "fresh: wine did not run $exe at all (for a 32-bit program it needs wine32)"
expect_status fresh 0
expect_same fresh "$scratch/fresh.out" "$scratch/expected.out"
[ "$(wc -c <"$scratch/fresh.out")" = 2143 ] || fail "fresh: console is not 2,143 bytes"
[ ! -s "$scratch/fresh.err" ] || fail "fresh: standard error: $(cat "$scratch/fresh.err")"
expect_same fresh "$scratch/fresh/conicarr.arr" "$reference"
[ "$(ls -A "$scratch/fresh")" = conicarr.arr ] || fail "fresh: the directory holds $(ls -A "$scratch/fresh")"

echo "== the created file is writable by its owner, and a second run succeeds"
# Under wine the read-only attribute is the Unix owner's write bit; attrib
# lists R before the path when it is set.
attributes=$( (cd "$scratch/fresh" && wine cmd /c attrib conicarr.arr) | tr -d '\r')
[ -n "$attributes" ] || fail "fresh: attrib said nothing"
case "${attributes%%[A-Za-z]:\\*}" in
*R*) fail "fresh: conicarr.arr is read-only: $attributes" ;;
esac
[ $(($(stat -c %#a "$scratch/fresh/conicarr.arr") & 0200)) -ne 0 ] ||
    fail "fresh: the owner cannot write conicarr.arr ($(stat -c %A "$scratch/fresh/conicarr.arr"))"
run fresh
expect_status fresh 0
expect_same "fresh, again" "$scratch/fresh.out" "$scratch/expected.out"
expect_same "fresh, again" "$scratch/fresh/conicarr.arr" "$reference"

echo "== standard output on the array file itself"
for case in created kept; do
    dir=$scratch/self-$case
    mkdir "$dir"
    [ "$case" = kept ] && printf 'an earlier array' >"$dir/conicarr.arr"
    set +e
    if [ "$case" = created ]; then
        (cd "$dir" && wine "$exe" >conicarr.arr 2>"$dir.err")
    else
        (cd "$dir" && wine "$exe" >>conicarr.arr 2>"$dir.err")
    fi
    status=$?
    set -e
    [ "$status" = 1 ] || fail "self-$case: status $status, not 1"
    printf 'conicarr: conicarr.arr: standard output is the array file\r\n' >"$dir.experr"
    expect_same "self-$case" "$dir.err" "$dir.experr"
    if [ "$case" = created ]; then
        [ ! -s "$dir/conicarr.arr" ] || fail "self-created: conicarr.arr holds $(wc -c <"$dir/conicarr.arr") bytes"
    else
        [ "$(cat "$dir/conicarr.arr")" = "an earlier array" ] || fail "self-kept: conicarr.arr was changed"
    fi
done

echo "== a longer file keeps its tail"
mkdir "$scratch/longer"
{ head -c 128000 /dev/zero | tr '\0' '\n'; printf 'the tail that stays'; } >"$scratch/longer/conicarr.arr"
run longer
expect_status longer 0
head -c 128000 "$scratch/longer/conicarr.arr" >"$scratch/longer.head"
expect_same longer "$scratch/longer.head" "$reference"
[ "$(tail -c +128001 "$scratch/longer/conicarr.arr")" = "the tail that stays" ] || fail "longer: the tail is gone"

echo "== closed standard output"
mkdir "$scratch/closed"
set +e
(cd "$scratch/closed" && wine "$exe" >&- 2>"$scratch/closed.err")
status=$?
set -e
[ "$status" = 0 ] || fail "closed: status $status"
expect_same closed "$scratch/closed/conicarr.arr" "$reference"

echo "== a directory in the file's place"
mkdir -p "$scratch/refused/conicarr.arr"
run refused
expect_status refused 1
crlf "$scratch/failed.out" >"$scratch/refused.expected"
expect_same refused "$scratch/refused.out" "$scratch/refused.expected"
printf 'conicarr: conicarr.arr: Permission denied\r\n' >"$scratch/refused.experr"
expect_same refused "$scratch/refused.err" "$scratch/refused.experr"
[ -d "$scratch/refused/conicarr.arr" ] && [ -z "$(ls -A "$scratch/refused/conicarr.arr")" ] ||
    fail "refused: the directory was changed"

if [ "$failures" -ne 0 ]; then
    echo "$failures Windows run checks failed" >&2
    exit 1
fi
echo "Windows run checks passed"
