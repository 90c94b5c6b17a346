#!/usr/bin/env bash
# README's code is the code: every C and C++ block of README.md, and of each
# docs page README links, compiles as it stands against the library's public
# headers, and README's drawing loop draws drawTunnel's frame.
#   bash tests/doc_blocks.sh [BUILD_DIR]   (default build-doc-blocks)
#
# A block lies between a fence tagged c or cpp and the closing fence. Every
# opening fence must carry a tag (sh, text, console, ...), so that no code
# hides in an untagged block; only c and cpp blocks are compiled.
#
# A block holding a line that is a lone "{", a function's body as the
# project writes it, is a whole file and is compiled as written: a c block
# as C17 and as C++20, a cpp block as C++20. One that defines main is
# linked with the library (and zlib, if it includes zlib.h) and run in a
# fresh directory.
#
# Any other block is a fragment, wrapped in a function before it is compiled.
# Its #include lines are moved to the top, after which come the headers
# README's first example includes, <conicarr/conic_generator.h> and
# <conicarr/conic_array_file.h>, and <cstdint>, <cstdio> and <vector> (a c
# fragment: <stdio.h>), and its other lines become the body of
#     void docFragment([[maybe_unused]] conicarr::ConicTables& tables)
# (a c fragment: void docFragment(void)), so a fragment may use tables as
# tables built by buildConicTables.
#
# A block right after a line "<!-- the file PATH -->" is a copy of that
# file of the repository, and must be the file exactly: the pages show the
# tests' own programs, never an edited copy.
#
# Last, README's c block that defines drawTunnelFrame, its loader and its
# drawing loop, is linked with tests/doc_drawing_loop.cpp, which loads a
# file the library saved through it and compares the frames it draws with
# drawTunnel's.
#
# Compiler errors name the page and line of the block (#line).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath -m "${1:-build-doc-blocks}")
cc=${CC:-cc}
cxx=${CXX:-c++}
warnings=(-Wall -Wextra -Werror -pedantic)

cmake -S . -B "$build" -DCONICARR_TESTS=OFF -DCONICARR_BENCH=OFF -DCONICARR_VIEW=OFF -DBUILD_SHARED_LIBS=OFF \
    >"$build.log"
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" --target conicarr >>"$build.log"
library=$build/conic/libconicarr.a
[ -f "$library" ] || { echo "doc_blocks: $library: not built" >&2; exit 1; }

blocks=$build/doc_blocks
rm -rf "$blocks"
mkdir -p "$blocks"

# The pages: README and the docs pages it links.
pages=(README.md $(grep -o '](docs/[a-z_-]*\.md' README.md | sed 's/^](//' | sort -u))

# split_blocks PAGE: each c or cpp block of PAGE into $blocks, named
# PAGE-LINE.c or .cpp after the line of its first code line; exits 1 on an
# untagged or unclosed fence.
split_blocks() {
    awk -v dir="$blocks" -v page="$1" '
        function flat(name) { gsub(/[^A-Za-z0-9]/, "_", name); return name }
        !open && /^```/ {
            open = 1; tag = substr($0, 4); out = ""
            if (tag == "") { printf "%s:%d: a fence with no tag\n", page, FNR > "/dev/stderr"; bad = 1 }
            if (tag == "c" || tag == "cpp") out = sprintf("%s/%s-%04d.%s", dir, flat(page), FNR + 1, tag)
            next
        }
        open && /^```[ \t]*$/ { open = 0; if (out != "") close(out); next }
        open && out != "" { print > out }
        END {
            if (open) { printf "%s: a fence left open\n", page > "/dev/stderr"; bad = 1 }
            exit bad
        }' "$1"
}

# wrap BLOCK PAGE LINE LANGUAGE: the file to compile for BLOCK.
wrap() {
    local block=$1 page=$2 line=$3 language=$4 source
    if grep -qx '{' "$block"; then
        source=$block.whole.$language
        { echo "#line $line \"$page\""; cat "$block"; } >"$source"
    else
        source=$block.fragment.$language
        {
            grep '^#include' "$block" || true
            if [ "$language" = c ]; then
                echo '#include <stdio.h>'
                echo 'void docFragment(void);'
                echo 'void docFragment(void)'
            else
                printf '#include <%s>\n' conicarr/conic_generator.h conicarr/conic_array_file.h cstdint cstdio vector
                echo 'void docFragment([[maybe_unused]] conicarr::ConicTables& tables);'
                echo 'void docFragment([[maybe_unused]] conicarr::ConicTables& tables)'
            fi
            echo '{'
            echo "#line $line \"$page\""
            sed 's/^#include.*//' "$block"
            echo '}'
        } >"$source"
    fi
    echo "$source"
}

# check_copies PAGE: each block marked as a file's copy is that file; exits
# 1 naming the first that is not.
check_copies() {
    local page=$1 line path copies=0
    while IFS=: read -r line path; do
        copies=$((copies + 1))
        if ! diff <(awk -v from="$line" 'NR > from + 1 && /^```/ { exit } NR > from + 1' "$page") "$path" >/dev/null; then
            echo "$page:$line: the block is not $path as it is; copy the file in again" >&2
            return 1
        fi
    done < <(grep -n '^<!-- the file [^ ]* -->$' "$page" | sed 's/^\([0-9]*\):<!-- the file \([^ ]*\) -->$/\1:\2/')
    [ "$copies" -eq 0 ] || echo "doc_blocks: $page: $copies copies of files, each the file"
}

failed=0
count=0
for page in "${pages[@]}"; do
    split_blocks "$page" || failed=1
    check_copies "$page" || failed=1
done
for block in "$blocks"/*.c "$blocks"/*.cpp; do
    [ -e "$block" ] || continue
    name=${block##*/}
    language=${name##*.}
    line=${name%.*}
    line=$((10#${line##*-}))
    for page in "${pages[@]}"; do
        [[ $name == "${page//[^A-Za-z0-9]/_}"-* ]] && break
    done
    source=$(wrap "$block" "$page" "$line" "$language")
    count=$((count + 1))
    compiled=$block.o
    if [ "$language" = c ]; then
        "$cc" -std=c17 "${warnings[@]}" -Iconic/include -c "$source" -o "$compiled" || { failed=1; continue; }
        "$cxx" -x c++ -std=c++20 "${warnings[@]}" -Iconic/include -c "$source" -o "$block.cxx.o" ||
            { failed=1; continue; }
    else
        "$cxx" -std=c++20 "${warnings[@]}" -Iconic/include -c "$source" -o "$compiled" || { failed=1; continue; }
    fi
    if grep -Eq '^int main\(' "$block"; then
        libraries=("$library")
        grep -q '^#include <zlib.h>' "$block" && libraries+=(-lz)
        "$cxx" "$compiled" "${libraries[@]}" -o "$block.run" || { failed=1; continue; }
        run_dir=$(mktemp -d)
        (cd "$run_dir" && "$block.run") || { echo "$page:$line: the block's main failed" >&2; failed=1; }
        rm -rf "$run_dir"
    fi
    if [ "$page" = README.md ] && [ "$language" = c ] && grep -q '^void drawTunnelFrame(' "$block"; then
        drawing=$compiled
    fi
done
echo "doc_blocks: $count C and C++ blocks in ${pages[*]}"
[ "$failed" = 0 ] || { echo "doc_blocks: a block does not compile, or a fence has no tag" >&2; exit 1; }

[ -n "${drawing:-}" ] || { echo "doc_blocks: README has no C block defining drawTunnelFrame" >&2; exit 1; }
"$cxx" -std=c++20 "${warnings[@]}" -Iconic/include tests/doc_drawing_loop.cpp "$drawing" "$library" \
    -o "$blocks/doc_drawing_loop"
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
"$blocks/doc_drawing_loop" "$run_dir"
