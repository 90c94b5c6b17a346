# Cross-building conicarr for 32-bit ARM Linux with software floating point
# (Debian's armel) with Clang and Debian's armel cross libraries (clang,
# libstdc++-12-dev-armel-cross, binutils-arm-linux-gnueabi; run with
# qemu-user):
#   cmake -S . -B build-armel -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake
#   qemu-arm -L /usr/arm-linux-gnueabi build-armel/conicarr
set(CMAKE_SYSTEM_PROCESSOR arm)
set(conicarr_triple arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-clang.cmake)
