# The libraries the run tests preload into conicarr to make its system calls
# fail or fall short (tests/conicarr_run_test.cpp). They are defined apart
# from the tests, which need GoogleTest, so that a build for another machine
# (32-bit x86, or a cross build run under qemu), which has no GoogleTest of
# its own, can make them for its conicarr:
#   cmake --build DIR --target conicarr_preloads
# puts them in DIR/preload, and CONICARR_PRELOAD_DIR=DIR/preload points the
# run tests there. Built only when asked for, or for the tests.

# Every close of "conicarr.arr" fails with EIO.
add_library(close_fails_with_eio MODULE EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/close_fails_with_eio.cpp)
# Writes cut short or interrupted, as the environment asks.
add_library(short_writes MODULE EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/short_writes.cpp)
# A signal, or a failing disk, between the angle table and the depth table.
add_library(between_tables MODULE EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/between_tables.cpp)
# The reservation of room for the tables fails, or runs out part way.
add_library(reservation_fails MODULE EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/reservation_fails.cpp)
foreach(preload close_fails_with_eio short_writes between_tables reservation_fails)
  target_link_libraries(${preload} PRIVATE conicarr_options)
  set_target_properties(${preload} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/preload)
endforeach()
add_custom_target(conicarr_preloads DEPENDS close_fails_with_eio short_writes between_tables reservation_fails)
