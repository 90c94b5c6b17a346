# conicarr_companion(<option> <what> PACKAGES <Package:debian-package>...)
#
# Decides whether a companion of conicarr (the tests, the benchmarks,
# conicview) is built. <option> is AUTO (build it when every package is
# found, otherwise say it is skipped and why), ON (the packages are required:
# stop the configure, naming them, when one is missing) or OFF. Sets
# <option>_BUILD in the caller's scope. Imported targets of the packages are
# visible from the calling directory down.
function(conicarr_companion option what)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PACKAGES")
  string(TOUPPER "${${option}}" mode)
  if(NOT mode STREQUAL "AUTO")
    if(${option})
      set(mode ON)
    else()
      set(mode OFF)
    endif()
  endif()
  if(mode STREQUAL "OFF")
    message(STATUS "${what}: off (${option}=${${option}})")
    set(${option}_BUILD FALSE PARENT_SCOPE)
    return()
  endif()

  set(missing "")
  foreach(entry IN LISTS arg_PACKAGES)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 package)
    list(GET entry 1 debian)
    find_package(${package} QUIET)
    if(NOT ${package}_FOUND)
      list(APPEND missing "${package} (Debian package ${debian})")
    endif()
  endforeach()

  if(missing)
    list(JOIN missing ", " missing)
    if(mode STREQUAL "ON")
      message(FATAL_ERROR "${what}: asked for by ${option}=ON, but not found: ${missing}")
    endif()
    message(STATUS "${what}: skipped, needs ${missing}")
    set(${option}_BUILD FALSE PARENT_SCOPE)
  else()
    message(STATUS "${what}: building")
    set(${option}_BUILD TRUE PARENT_SCOPE)
  endif()
endfunction()
