# Cross-building conicarr for 64-bit POWER Linux, little-endian (ppc64el), with Clang
# and Debian's ppc64el cross libraries (clang, libstdc++-12-dev-ppc64el-cross,
# binutils-powerpc64le-linux-gnu; run with qemu-user):
#   cmake -S . -B build-ppc64el -DCMAKE_TOOLCHAIN_FILE=cmake/powerpc64le-linux-gnu.cmake
#   qemu-ppc64le -L /usr/powerpc64le-linux-gnu build-ppc64el/conicarr
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(conicarr_triple powerpc64le-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-clang.cmake)
