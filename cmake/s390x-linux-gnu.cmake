# Cross-building conicarr for s390x Linux with Clang and Debian's s390x
# cross libraries (clang, libstdc++-12-dev-s390x-cross,
# binutils-s390x-linux-gnu; run with qemu-user):
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
#   qemu-s390x -L /usr/s390x-linux-gnu build-s390x/conicarr
# Debian's gcc-s390x-linux-gnu works too (-DCMAKE_CXX_COMPILER=
# s390x-linux-gnu-g++), but it cannot be installed beside gcc-multilib.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(conicarr_triple s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-clang.cmake)
