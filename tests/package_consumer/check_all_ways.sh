#!/usr/bin/env bash
# Builds the outside project in tests/package_consumer every way a user takes
# conicarr, each with -O3 -march=native -ffast-math, and runs it: status 0
# means the tables it built and loaded are exact, in the program and in the
# parent's own shared library, and through the C interface from C and from
# the same C file compiled as C++, whose frame is the C++ call's; from a C
# project with no C++ (c_only/) against each install; and from Python.
#   tests/package_consumer/check_all_ways.sh WORKDIR
# add_subdirectory and FetchContent use this source tree; find_package a
# static and a shared install; pkg-config a plain compiler command, as
# docs/library.md gives it. For each CMake way the same project is first configured
# without conicarr, in the same directory: conicarr may add to the parent's
# cache only its own entries and those CMake writes for any subproject or
# package, and to the compile and link lines of the parent's targets only
# its include directory, the library and what the library needs.
#
# Every build here compiles with -fno-pie and links programs with -no-pie:
# Debian's compiler makes position-independent code by default, which would
# otherwise let a library that is not position-independent of itself link
# into a shared library by luck.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
consumer_dir=$source_dir/tests/package_consumer
work=$(mkdir -p "$1" && cd "$1" && pwd)
flags="-O3 -march=native -ffast-math"
jobs=$(nproc)
nopie=(-DCMAKE_CXX_FLAGS="$flags -fno-pie" -DCMAKE_EXE_LINKER_FLAGS=-no-pie)
# The consumer compiles C too; conicarr's own build has no C to compile.
nopie_c=(-DCMAKE_C_FLAGS="$flags -fno-pie")
major=$(sed -n 's/^project(conicarr VERSION \([0-9]*\)\..*/\1/p' "$source_dir/CMakeLists.txt")
soname=libconicarr.so.$major

fail() {
    echo "check_all_ways: $*" >&2
    exit 1
}

# cache_entries DIR: the cache of the build in DIR, NAME:TYPE=VALUE a line.
cache_entries() {
    grep -E '^[A-Za-z_][^:#]*:[A-Z]+=' "$1/CMakeCache.txt" | LC_ALL=C sort
}

# words FILE [KEY]: the words of a flags.make line (KEY = ...), or of the
# whole FILE, one a line; "-isystem DIR" as one word.
words() {
    if [ $# -eq 2 ]; then
        sed -n "s/^$2 = //p" "$1"
    else
        cat "$1"
    fi | sed 's/-isystem /-isystem=/g' | tr ' ' '\n' | sed '/^$/d'
}

# literal TEXT: TEXT as an extended regular expression matching itself.
literal() {
    printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g'
}

# same_but OURS THEIRS WHAT ALLOWED: the words of THEIRS, less those ALLOWED
# (an extended regular expression) matches whole, are those of OURS.
same_but() {
    local ours=$1 theirs=$2 what=$3 allowed=$4
    if ! diff <(echo "$ours" | sed "/^$/d") <(echo "$theirs" | grep -vxE -e "$allowed" | sed "/^$/d" || true) >/dev/null; then
        echo "$what: the parent's own target (<) and its twin linking conicarr (>) differ beyond what conicarr needs:" >&2
        diff <(echo "$ours") <(echo "$theirs") >&2 || true
        exit 1
    fi
}

# flag_words DIR TARGET KEY: the words of TARGET's flags.make line KEY, the
# definition CMake names after a shared library replaced, so that twins
# compare.
flag_words() {
    words "$1/CMakeFiles/$2.dir/flags.make" "$3" | sed "s/^-D$2_EXPORTS\$/-DTARGET_EXPORTS/"
}

# link_words DIR TARGET: the words of TARGET's link line, its own name and
# objects replaced, so that twins compare.
link_words() {
    words "$1/CMakeFiles/$2.dir/link.txt" |
        sed -E "s#^CMakeFiles/$2\.dir/.*\.o\$#OBJECT#; s#lib$2\.so#libTARGET.so#g; s#(^|[^A-Za-z0-9_])$2\$#\1TARGET#"
}

# compare_twins DIR OURS THEIRS INCLUDE [LANGUAGE]: THEIRS links conicarr,
# OURS does not; INCLUDE is the include word conicarr's headers come by.
# LANGUAGE is CXX or C: a C program takes conicarr's include directory and
# nothing else, no C++ standard, and is linked by the C++ compiler, the
# static library's language, where the project has one.
compare_twins() {
    local dir=$1 ours=$2 theirs=$3 include=$4 language=${5:-CXX} library key standard=
    [ "$language" = CXX ] && standard="|-std=(gnu|c)\+\+17"
    for key in DEFINES INCLUDES FLAGS; do
        same_but "$(flag_words "$dir" "$ours" ${language}_$key)" "$(flag_words "$dir" "$theirs" ${language}_$key)" \
            "$theirs's ${language}_$key" "$(literal "$include")|-DCONICARR_SHARED$standard"
    done
    library=$(link_words "$dir" "$theirs" | grep -E '(^|/)libconicarr\.(a|so(\.[0-9]+)*)$' || true)
    [ "$(echo "$library" | grep -c .)" -eq 1 ] || fail "$theirs's link line names the library ${library:-nowhere}, not once"
    # A shared library comes with the run-time path to the directory it is in.
    # The compiler driver that links, the first word, may differ (see above).
    same_but "$(link_words "$dir" "$ours" | sed '1s/.*/LINKER/')" "$(link_words "$dir" "$theirs" | sed '1s/.*/LINKER/')" \
        "$theirs's link line" "$(literal "$library")|-Wl,-rpath,(.*/)?$(literal "$(dirname "$library")")"
}

# c_linker DIR TARGET: the compiler driver that links TARGET, the first word
# of its link line.
c_linker() {
    words "$1/CMakeFiles/$2.dir/link.txt" | head -n 1
}

# exports_none_of_conicarr LIBRARY: a parent's shared library built with
# hidden visibility exports none of conicarr's names, static conicarr linked
# into it or not; the one function it marks is exported.
exports_none_of_conicarr() {
    local exports leaked
    exports=$(nm -D --defined-only "$1" | c++filt)
    echo "$exports" | grep -qw conicPluginTablesExact || fail "$1 does not export conicPluginTablesExact"
    leaked=$(echo "$exports" | grep conicarr || true)
    [ -z "$leaked" ] || fail "$1, built with hidden visibility, exports conicarr's names:"$'\n'"$leaked"
    echo "$1 exports none of conicarr's names"
}

# same_frame DIR COMMAND...: the command, a consumer of the C interface,
# runs in DIR, succeeds and draws the frame conic_consumer drew there
# through the C++ call.
same_frame() {
    local dir=$1 frame theirs
    shift
    frame=$(cd "$dir" && env -u LD_LIBRARY_PATH ./conic_consumer | sed -n 's/^frame //p')
    [ -n "$frame" ] || fail "$dir/conic_consumer printed no frame"
    theirs=$(cd "$dir" && env -u LD_LIBRARY_PATH "$@") || fail "$dir: $* failed"
    echo "${1##*/}: $(echo "$theirs" | tr '\n' ' ')"
    [ "$(echo "$theirs" | sed -n 's/^frame //p')" = "$frame" ] ||
        fail "$dir: $* drew frame $(echo "$theirs" | sed -n 's/^frame //p'), the C++ call $frame"
}

# c_only KIND: the C project with no C++ (c_only/) against the KIND
# install, linked by the C compiler, drawing the frame the parent's
# conic_consumer drew through the C++ call.
c_only() {
    local dir=$work/c-only-$1 linker
    echo "-- a C project alone, package-$1"
    rm -rf "$dir"
    cmake -G "Unix Makefiles" -S "$consumer_dir/c_only" -B "$dir" "${nopie_c[@]}" -DCMAKE_EXE_LINKER_FLAGS=-no-pie \
        -DCMAKE_PREFIX_PATH="$work/install-$1" >"$dir.log"
    cmake --build "$dir" --parallel "$jobs" >>"$dir.log"
    linker=$(c_linker "$dir" c_consumer)
    [ "$linker" = "$(sed -n 's/^CMAKE_C_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")" ] ||
        fail "the C project's c_consumer is linked by $linker, not the C compiler"
    cp "$work/package-$1/conic_consumer" "$dir/"
    same_frame "$dir" ./c_consumer
}

# consume NAME WAY [cmake args...]: configures the consumer in WORK/NAME
# without conicarr, then with it by WAY, and compares the two; builds it and
# runs the program and the plugin.
consume() {
    local name=$1 way=$2 dir=$work/$1 include bin
    shift 2
    echo "-- consumer through $name"
    local configure=(cmake -G "Unix Makefiles" -S "$consumer_dir" -B "$dir" "${nopie[@]}" "${nopie_c[@]}" "$@")
    rm -rf "$dir"
    "${configure[@]}" --no-warn-unused-cli -DCONSUMER_WAY=none >"$dir.log"
    cache_entries "$dir" >"$dir.cache-without"
    for target in conic own_plugin own_c; do
        for file in flags.make link.txt; do
            cp "$dir/CMakeFiles/$target.dir/$file" "$dir.$target.$file-without"
        done
    done
    rm -rf "$dir"
    "${configure[@]}" -DCONSUMER_WAY="$way" >>"$dir.log"
    cache_entries "$dir" >"$dir.cache-with"

    # The cache: what is new or changed, then what is gone or changed. CMake
    # counts the subproject's makefiles; CONSUMER_WAY is the parent's.
    local own="CONSUMER_WAY|CMAKE_NUMBER_OF_MAKEFILES"
    local cmakes="conicarr_(SOURCE_DIR|BINARY_DIR|IS_TOP_LEVEL)|CMAKE_PROJECT_VERSION(_[A-Z]+)?"
    case $way in
    package) cmakes="conicarr_DIR" ;;
    fetch) cmakes="$cmakes|FETCHCONTENT_[A-Z_]+" ;;
    esac
    local added gone
    added=$(comm -13 "$dir.cache-without" "$dir.cache-with" | grep -vE "^($own|CONICARR_[A-Za-z0-9_-]+|$cmakes):" || true)
    gone=$(comm -23 "$dir.cache-without" "$dir.cache-with" | grep -vE "^($own):" || true)
    [ -z "$added" ] || fail "$name: conicarr adds to the parent's cache, or changes there:"$'\n'"$added"
    [ -z "$gone" ] || fail "$name: conicarr removes from the parent's cache, or changes there:"$'\n'"$gone"

    # The parent's own targets compile and link as they did without conicarr,
    # and their twins differ from them only by what conicarr brings.
    for target in conic own_plugin own_c; do
        for file in flags.make link.txt; do
            diff "$dir.$target.$file-without" "$dir/CMakeFiles/$target.dir/$file" >&2 ||
                fail "$name: conicarr changes $target's $file (< without conicarr, > with it)"
        done
    done
    case $way in
    package) include=-isystem=$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$dir/CMakeCache.txt")/include ;;
    *) include=-I$source_dir/conic/include ;;
    esac
    compare_twins "$dir" conic conic_consumer "$include"
    compare_twins "$dir" own_plugin plugin "$include"
    compare_twins "$dir" own_c c_consumer "$include" C

    # all builds nothing of conicarr while nothing links it; the targets
    # that link it build the library and nothing else of conicarr.
    cmake --build "$dir" --parallel "$jobs" >>"$dir.log"
    if [ "$way" != package ]; then
        bin=$(sed -n 's/^conicarr_BINARY_DIR:STATIC=//p' "$dir/CMakeCache.txt")
        built=$(find "$bin" -type f \( -name '*.o' -o -name '*.a' -o -name '*.so*' -o -perm -u+x \))
        [ -z "$built" ] || fail "$name: the parent's all, linking nothing of conicarr, built"$'\n'"$built"
    fi
    cmake --build "$dir" --parallel "$jobs" --target conic_consumer plugin_user c_consumer c_consumer_as_cxx >>"$dir.log"
    if [ "$way" != package ]; then
        built=$(find "$bin" -type f \( -name '*.a' -o -name '*.so*' -o -perm -u+x \) -printf '%f\n' |
            grep -vxE 'libconicarr\.(a|so(\.[0-9]+)*)' || true)
        [ -z "$built" ] || fail "$name: linking the library built more of conicarr:"$'\n'"$built"
    fi
    (cd "$dir" && ./conic_consumer && ./plugin_user)
    same_frame "$dir" ./c_consumer
    same_frame "$dir" ./c_consumer_as_cxx
    exports_none_of_conicarr "$dir/libplugin.so"
}

consume subdirectory subdirectory -DCONSUMER_SOURCE="$source_dir"
consume subdirectory-pic subdirectory -DCONSUMER_SOURCE="$source_dir" -DCMAKE_POSITION_INDEPENDENT_CODE=ON
consume subdirectory-shared subdirectory -DCONSUMER_SOURCE="$source_dir" -DBUILD_SHARED_LIBS=ON
consume fetch fetch -DCONSUMER_SOURCE="$source_dir"

# The library's compile lines: position-independent by default, and as
# CMAKE_POSITION_INDEPENDENT_CODE says when it is set.
# library_compiles DIR: the compile lines of the library's own sources.
library_compiles() {
    local lines
    lines=$(grep '"command":' "$1/compile_commands.json" | grep 'conicarr_objects\.dir/' || true)
    [ -n "$lines" ] || fail "$1 compiles none of the library"
    echo "$lines"
}
rm -rf "$work/build-pic-off"
cmake -S "$source_dir" -B "$work/build-pic-off" "${nopie[@]}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DCONICARR_TESTS=OFF -DCONICARR_BENCH=OFF -DCONICARR_VIEW=OFF -DCONICARR_EXPORT=OFF \
    >"$work/build-pic-off.log"
compiles=$(library_compiles "$work/build-pic-off")
! echo "$compiles" | grep -q -- ' -fPIC ' || fail "the library is compiled -fPIC under CMAKE_POSITION_INDEPENDENT_CODE=OFF"

for kind in static shared; do
    shared=OFF
    [ "$kind" = shared ] && shared=ON
    rm -rf "$work/build-$kind" "$work/install-$kind"
    cmake -S "$source_dir" -B "$work/build-$kind" "${nopie[@]}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DBUILD_SHARED_LIBS=$shared -DCONICARR_TESTS=OFF -DCONICARR_BENCH=OFF -DCONICARR_VIEW=OFF -DCONICARR_EXPORT=OFF \
        >"$work/build-$kind.log"
    compiles=$(library_compiles "$work/build-$kind")
    without=$(echo "$compiles" | grep -v -- ' -fPIC ' || true)
    [ -z "$without" ] || fail "build-$kind compiles the library without -fPIC:"$'\n'"$without"
    cmake --build "$work/build-$kind" --parallel "$jobs" >>"$work/build-$kind.log"
    cmake --install "$work/build-$kind" --prefix "$work/install-$kind" >>"$work/build-$kind.log"
    consume "package-$kind" package -DCMAKE_PREFIX_PATH="$work/install-$kind"
    c_only "$kind"
done
libdir_static=$(echo "$work"/install-static/lib*/libconicarr.a | xargs dirname)
libdir_shared=$(echo "$work"/install-shared/lib*/$soname | xargs dirname)

# The installed libraries hold none of the internals' entry points (the
# straightforward sweep, building with a chosen kernel or solver, the
# lists of kernels), which the build's own internal objects define.
internal=$(nm --defined-only --extern-only "$work"/build-static/conic/CMakeFiles/conicarr_internals.dir/internal/*.o |
    awk '$2 ~ /^[TDBR]$/ { print $3 }' | LC_ALL=C sort -u)
[ "$(echo "$internal" | grep -c .)" -ge 5 ] || fail "the internal objects define too few symbols to check: $internal"
for library in "$libdir_static/libconicarr.a" "$libdir_shared/$soname"; do
    symbols=$(nm --defined-only "$library" 2>/dev/null | awk 'NF == 3 { print $3 }' | LC_ALL=C sort -u)
    shipped=$(LC_ALL=C comm -12 <(echo "$internal") <(echo "$symbols") | c++filt)
    shipped+=$(echo "$symbols" | c++filt | grep -i 'straightforward' || true)
    [ -z "$shipped" ] || fail "$library holds the internals':"$'\n'"$shipped"
    echo "$library: none of the $(echo "$internal" | grep -c .) internal symbols"
done

# The shared library exports the public API, the functions the installed
# headers declare CONICARR_API, and nothing else.
api=$(sed -n 's/.*CONICARR_API [^(]*[ ~]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$work"/install-shared/include/conicarr/*.h |
    LC_ALL=C sort -u | paste -sd '|')
[ -n "$api" ] || fail "the installed headers declare no CONICARR_API function"
exported=$(nm -D --defined-only "$libdir_shared/$soname" | c++filt | awk '{ $1 = ""; $2 = ""; print }' |
    sed 's/^ *//' | grep -vE "^conicarr::([A-Za-z]+::)?~?($api)\(|^conicarr[A-Z][A-Za-z0-9]*\$" || true)
[ -z "$exported" ] || fail "$soname exports more than the public API ($api):"$'\n'"$exported"
# The C interface's names, conicarr and a capital, are exactly the functions
# conicarr_c.h declares.
c_api=$(sed -n 's/.*CONICARR_API [^(]*[ *]\(conicarr[A-Z][A-Za-z0-9]*\)(.*/\1/p' "$work"/install-shared/include/conicarr/conicarr_c.h |
    LC_ALL=C sort -u)
[ "$(echo "$c_api" | grep -c .)" -ge 16 ] || fail "conicarr_c.h declares too few functions to check: $c_api"
c_exported=$(nm -D --defined-only "$libdir_shared/$soname" | awk '$3 ~ /^conicarr[A-Z]/ { print $3 }' | LC_ALL=C sort -u)
[ "$c_exported" = "$c_api" ] || fail "$soname's C names (<) are not those conicarr_c.h declares (>):"$'\n'"$(diff <(echo "$c_exported") <(echo "$c_api"))"
echo "$soname exports the C++ API and the $(echo "$c_api" | grep -c .) functions of conicarr_c.h"

# needs_only FILE LIBRARY...: the libraries FILE names as needed (readelf -d).
needs_only() {
    local file=$1 needed
    shift
    needed=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | LC_ALL=C sort | paste -sd ' ')
    [ "$needed" = "$(printf '%s\n' "$@" | LC_ALL=C sort | paste -sd ' ')" ] || fail "$file needs $needed, not only $*"
    echo "$file needs: $needed"
}
needs_only "$libdir_shared/$soname" libc.so.6
needs_only "$work/install-shared/bin/conicarr" libc.so.6 $soname
# The installed program finds the installed library beside it, and loads
# nothing else but libc, the loader and the kernel's vDSO.
loads=$(env -u LD_LIBRARY_PATH ldd "$work/install-shared/bin/conicarr")
others=$(echo "$loads" | awk '{ print $1 }' |
    grep -Ev "^(linux-vdso\\.so\\.1|libconicarr\\.so\\.$major|libc\\.so\\.6|/lib(64)?/ld-linux[-a-z0-9_]*\\.so\\.[0-9]+)\$" || true)
[ -z "$others" ] || fail "the installed conicarr loads more than libc and libconicarr: $others"
loaded=$(echo "$loads" | sed -n "s/^[[:space:]]*libconicarr\\.so\\.$major => \\([^ ]*\\) .*/\\1/p")
[ -n "$loaded" ] && [ "$(readlink -f "$loaded")" = "$(readlink -f "$libdir_shared/$soname")" ] ||
    fail "the installed conicarr does not load the installed library:"$'\n'"$loads"

# pkg-config, as docs/library.md gives it: the standard named on the command line
# (the .pc names it in a variable, never in Cflags), a shared install found
# at run time through the rpath in Libs, with nothing else set.
for kind in static shared; do
    export PKG_CONFIG_PATH
    PKG_CONFIG_PATH=$(echo "$work"/install-$kind/lib*/pkgconfig)
    libdir=$(pkg-config --variable=libdir conicarr)
    cflags=$(pkg-config --cflags conicarr | sed 's/ *$//')
    libs=$(pkg-config --libs conicarr | sed 's/ *$//')
    [ "$(pkg-config --variable=cxx_standard conicarr)" = c++17 ] || fail "conicarr.pc names no cxx_standard c++17"
    version=$(sed -n 's/^project(conicarr VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
    [ "$(pkg-config --modversion conicarr)" = "$version" ] || fail "conicarr.pc says $(pkg-config --modversion conicarr), not $version"
    case " $cflags " in *" -std="*) fail "conicarr.pc's Cflags carry a standard: $cflags" ;; esac
    want="-L$libdir -lconicarr"
    [ "$kind" = shared ] && want+=" -Wl,-rpath,$libdir"
    [ "$libs" = "$want" ] || fail "conicarr.pc's Libs are '$libs', not '$want'"
    for cxx in g++ clang++; do
        echo "-- consumer through pkg-config, $kind, $cxx"
        dir=$work/pkg-$kind-$cxx
        rm -rf "$dir" && mkdir "$dir"
        # shellcheck disable=SC2046,SC2086
        $cxx -std=c++17 $flags "$consumer_dir/main.cpp" $(pkg-config --cflags --libs conicarr) -lz -o "$dir/conic_consumer"
        # shellcheck disable=SC2046,SC2086
        $cxx -std=c++17 $flags -fPIC -shared -fvisibility=hidden -fvisibility-inlines-hidden "$consumer_dir/plugin.cpp" $(pkg-config --cflags --libs conicarr) -lz \
            -o "$dir/libplugin.so"
        $cxx $flags "$consumer_dir/plugin_user.cpp" -L"$dir" -lplugin -Wl,-rpath,"$dir" -o "$dir/plugin_user"
        (cd "$dir" && env -u LD_LIBRARY_PATH ./conic_consumer && env -u LD_LIBRARY_PATH ./plugin_user)
        # The C interface from C, compiled and linked by the C compiler
        # alone (the library needs nothing of the C++ runtime), and the same
        # file compiled as C++.
        cc=${cxx%++}
        [ "$cc" = g ] && cc=gcc
        # shellcheck disable=SC2046,SC2086
        $cc -std=c11 -pedantic -Wall -Wextra -Werror $flags "$consumer_dir/c_consumer.c" \
            $(pkg-config --cflags --libs conicarr) -lz -o "$dir/c_consumer"
        # shellcheck disable=SC2046,SC2086
        $cxx -x c++ -std=c++17 -pedantic -Wall -Wextra -Werror $flags "$consumer_dir/c_consumer.c" -x none \
            $(pkg-config --cflags --libs conicarr) -lz -o "$dir/c_consumer_as_cxx"
        same_frame "$dir" ./c_consumer
        same_frame "$dir" ./c_consumer_as_cxx
        exports_none_of_conicarr "$dir/libplugin.so"
    done
done

# Python, through ctypes, loading the installed shared library.
same_frame "$work/pkg-shared-g++" python3 "$consumer_dir/c_consumer.py" "$libdir_shared/$soname"
