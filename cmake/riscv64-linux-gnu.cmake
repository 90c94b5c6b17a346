# Cross-building conicarr for riscv64 Linux with Clang
# and Debian's riscv64 cross libraries (clang, libstdc++-12-dev-riscv64-cross,
# binutils-riscv64-linux-gnu; run with qemu-user):
#   cmake -S . -B build-riscv64 -DCMAKE_TOOLCHAIN_FILE=cmake/riscv64-linux-gnu.cmake
#   qemu-riscv64 -L /usr/riscv64-linux-gnu build-riscv64/conicarr
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(conicarr_triple riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-clang.cmake)
