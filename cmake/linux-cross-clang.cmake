# What the Linux cross toolchain files share: Clang with --target and
# Debian's cross libraries under /usr/<triple>, packages searched for the
# target only, and qemu-user to run what is built. The including file sets
# CMAKE_SYSTEM_PROCESSOR and conicarr_triple.
set(CMAKE_SYSTEM_NAME Linux)

set(sysroot /usr/${conicarr_triple})
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_CXX_COMPILER_TARGET ${conicarr_triple})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/cross-search.cmake)

# The including file may name the processor model qemu is to emulate
# (conicarr_qemu_cpu). The whole command is kept in the cache too, for
# scripts that run the build's programs themselves.
find_program(CONICARR_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR})
if(CONICARR_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CONICARR_QEMU})
  if(conicarr_qemu_cpu)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${conicarr_qemu_cpu})
  endif()
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L ${sysroot})
  set(CONICARR_QEMU_COMMAND "${CMAKE_CROSSCOMPILING_EMULATOR}" CACHE INTERNAL "qemu and its options")
endif()
