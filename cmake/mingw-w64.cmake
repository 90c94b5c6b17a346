# What the Windows toolchain files share: Debian's mingw-w64 g++ (posix
# threads) for conicarr_triple, the program linked statically so that
# conicarr.exe needs no DLL beyond the system's C runtime, and wine to run
# it. The including file sets CMAKE_SYSTEM_PROCESSOR and conicarr_triple.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_CXX_COMPILER ${conicarr_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${conicarr_triple}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(sysroot /usr/${conicarr_triple})
include(${CMAKE_CURRENT_LIST_DIR}/cross-search.cmake)

find_program(CONICARR_WINE wine)
if(CONICARR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CONICARR_WINE})
endif()
