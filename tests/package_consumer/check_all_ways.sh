#!/usr/bin/env bash
# Builds the outside project in tests/package_consumer every way a user takes
# conicarr, each with -O3 -march=native -ffast-math, and runs it: status 0
# means the tables it built and loaded are exact.
#   tests/package_consumer/check_all_ways.sh WORKDIR
# add_subdirectory and FetchContent use this source tree; find_package a
# static and a shared install; pkg-config a plain compiler command.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mkdir -p "$1" && cd "$1" && pwd)
flags="-O3 -march=native -ffast-math"
jobs=$(nproc)

# consume NAME [cmake args...]: configure, build and run the consumer in WORK/NAME.
consume() {
    local name=$1
    shift
    echo "-- consumer through $name"
    rm -rf "$work/$name"
    cmake -S "$source_dir/tests/package_consumer" -B "$work/$name" -DCMAKE_CXX_FLAGS="$flags" "$@" >"$work/$name.log"
    cmake --build "$work/$name" --parallel "$jobs" >>"$work/$name.log"
    (cd "$work/$name" && ./conic_consumer)
}

consume subdirectory -DCONSUMER_WAY=subdirectory -DCONICARR_SOURCE="$source_dir"
consume fetch -DCONSUMER_WAY=fetch -DCONICARR_SOURCE="$source_dir"

for kind in static shared; do
    shared=OFF
    [ "$kind" = shared ] && shared=ON
    rm -rf "$work/build-$kind" "$work/install-$kind"
    cmake -S "$source_dir" -B "$work/build-$kind" -DBUILD_SHARED_LIBS=$shared \
        -DCONICARR_TESTS=OFF -DCONICARR_BENCH=OFF -DCONICARR_VIEW=OFF >"$work/build-$kind.log"
    cmake --build "$work/build-$kind" --parallel "$jobs" >>"$work/build-$kind.log"
    cmake --install "$work/build-$kind" --prefix "$work/install-$kind" >>"$work/build-$kind.log"
    consume "package-$kind" -DCMAKE_PREFIX_PATH="$work/install-$kind"
done

# The shared library exports the public API and nothing else.
exported=$(nm -D --defined-only "$work"/install-shared/lib*/libconicarr.so.2 | c++filt | awk '{ $1 = ""; $2 = ""; print }' |
    sed 's/^ *//' | grep -v '^conicarr::\(buildConicTables\|openConicArray\|saveConicArray\|loadConicArray\|readConicArray\|arrayFileMessage\|ArrayFileStream::~ArrayFileStream\)(' || true)
if [ -n "$exported" ]; then
    echo "libconicarr.so exports more than the public API:" >&2
    echo "$exported" >&2
    exit 1
fi

for kind in static shared; do
    echo "-- consumer through pkg-config, $kind"
    export PKG_CONFIG_PATH
    PKG_CONFIG_PATH=$(echo "$work"/install-$kind/lib*/pkgconfig)
    rm -rf "$work/pkg-$kind" && mkdir "$work/pkg-$kind"
    # shellcheck disable=SC2046,SC2086
    g++ -std=c++17 $flags "$source_dir/tests/package_consumer/main.cpp" -o "$work/pkg-$kind/conic_consumer" \
        $(pkg-config --cflags --libs conicarr) -lz -Wl,-rpath,"$(pkg-config --variable=libdir conicarr)"
    (cd "$work/pkg-$kind" && ./conic_consumer)
done
