# Cross-building conicarr for 64-bit MIPS Linux, little-endian (mips64el), with Clang
# and Debian's mips64el cross libraries (clang, libstdc++-12-dev-mips64el-cross,
# binutils-mips64el-linux-gnuabi64; run with qemu-user):
#   cmake -S . -B build-mips64el -DCMAKE_TOOLCHAIN_FILE=cmake/mips64el-linux-gnuabi64.cmake
#   qemu-mips64el -cpu MIPS64R2-generic -L /usr/mips64el-linux-gnuabi64 build-mips64el/conicarr
# qemu's default 64-bit MIPS model drops every write to FCSR, the
# floating-point control register: the rounding mode a program sets, and
# the flags it clears, would not take. MIPS64R2-generic takes them.
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(conicarr_qemu_cpu MIPS64R2-generic)
set(conicarr_triple mips64el-linux-gnuabi64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-clang.cmake)
