# Cross-building conicarr for 64-bit POWER Linux, big-endian (ppc64), with Clang
# and Debian's ppc64 cross libraries (clang, libstdc++-12-dev-ppc64-cross,
# binutils-powerpc64-linux-gnu; run with qemu-user):
#   cmake -S . -B build-ppc64 -DCMAKE_TOOLCHAIN_FILE=cmake/powerpc64-linux-gnu.cmake
#   qemu-ppc64 -L /usr/powerpc64-linux-gnu build-ppc64/conicarr
set(CMAKE_SYSTEM_PROCESSOR ppc64)
set(conicarr_triple powerpc64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-clang.cmake)
