# Cross-building conicarr for aarch64 Linux with Clang and Debian's arm64
# cross libraries (clang, libstdc++-12-dev-arm64-cross,
# binutils-aarch64-linux-gnu; run with qemu-user):
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#   qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/conicarr
# Debian's gcc-aarch64-linux-gnu works too (-DCMAKE_CXX_COMPILER=
# aarch64-linux-gnu-g++), but it cannot be installed beside gcc-multilib.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(sysroot /usr/aarch64-linux-gnu)
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
endif()

set(CMAKE_FIND_ROOT_PATH ${sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(CONICARR_QEMU qemu-aarch64)
if(CONICARR_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CONICARR_QEMU} -L ${sysroot})
endif()
