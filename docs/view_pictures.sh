#!/usr/bin/env bash
# The pictures docs/library.md shows of the tunnel's view, shape and frame
# forms, each made by conicview from conicarr's file, into docs/:
#   bash docs/view_pictures.sh [BUILD_DIR]   (default build)
# view-*.png are the checkerboard at 320 x 200, the still view (turn 32,
# move 24, 4 rows a depth step) and one field changed; frame-*.png are
# conicview's own texture in each frame form (the whole factor's is
# docs/conic-tunnel.png, make preview's).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath -m "${1:-build}")
cmake -S . -B "$build" -DCONICARR_VIEW=ON >/dev/null
cmake --build "$build" --parallel "${JOBS:-4}" --target conicarr_program conicview >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$build/conicarr" >/dev/null)

# picture NAME OPTION...: conicview's tunnel picture with those options, as docs/NAME.png
picture() {
    local name=$1
    shift
    mkdir "$work/$name"
    "$build/conicview" -o "$work/$name" "$@" "$work/conicarr.arr" >/dev/null
    cp "$work/$name/conic-tunnel.png" "docs/$name.png"
    echo "docs/$name.png: conicview $*"
}

view=(--scale 1 --texture checkerboard)
picture view-still "${view[@]}"
picture view-turn "${view[@]}" --turn 16
picture view-move "${view[@]}" --move 16
picture view-rows-per-depth "${view[@]}" --rows-per-depth 8
picture view-repeats "${view[@]}" --repeats 3
picture view-twist "${view[@]}" --twist 2

picture frame-column-row-factors --aspect crt --scale 5
picture frame-stretched --size 400x180 --fit stretch
picture frame-placed --size 400x300
picture frame-placed-crt --size 480x300 --aspect crt --fit fit
