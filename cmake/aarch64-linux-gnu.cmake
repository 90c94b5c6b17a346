# Cross-building conicarr for aarch64 Linux with Clang and Debian's arm64
# cross libraries (clang, libstdc++-12-dev-arm64-cross,
# binutils-aarch64-linux-gnu; run with qemu-user):
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#   qemu-aarch64 -L /usr/aarch64-linux-gnu build-aarch64/conicarr
# Debian's gcc-aarch64-linux-gnu works too (-DCMAKE_CXX_COMPILER=
# aarch64-linux-gnu-g++), but it cannot be installed beside gcc-multilib.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(conicarr_triple aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-clang.cmake)
