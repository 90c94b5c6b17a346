# Cross-building conicarr for 32-bit ARM Linux with hardware floating point
# (Debian's armhf) with Clang and Debian's armhf cross libraries (clang,
# libstdc++-12-dev-armhf-cross, binutils-arm-linux-gnueabihf; run with
# qemu-user):
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
#   qemu-arm -L /usr/arm-linux-gnueabihf build-armhf/conicarr
set(CMAKE_SYSTEM_PROCESSOR arm)
set(conicarr_triple arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-clang.cmake)
