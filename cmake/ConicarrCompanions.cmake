# conicarr_companion(<option> <what> [PACKAGES <Package:debian-package>...]
#                    [LINKS <target>... SOURCE <program>] [UNSUPPORTED <why>])
#
# Decides whether a companion of conicarr (the tests, the benchmarks,
# conicview, conicexport) is built. <option> is AUTO (build it when every package is
# found and links, otherwise say it is skipped and why), ON (they are
# required: stop the configure, saying why, when one is missing) or OFF.
# With LINKS, <program> must build and link against those targets with the
# compiler and flags in use; a C++ package built for another standard
# library does not. UNSUPPORTED means the companion cannot be built here.
# Sets <option>_BUILD in the caller's scope, and <option>_WHY to why it is
# not built ("needs ...", "off"), empty when it is. Imported targets of the
# packages are visible from the calling directory down.
include(CheckCXXSourceCompiles)

function(conicarr_companion option what)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SOURCE;UNSUPPORTED" "PACKAGES;LINKS")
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
    set(${option}_WHY "off (${option}=${${option}})" PARENT_SCOPE)
    return()
  endif()

  set(why "")
  if(arg_UNSUPPORTED)
    set(why "${arg_UNSUPPORTED}")
  endif()
  set(missing "")
  foreach(entry IN LISTS arg_PACKAGES)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 package)
    list(GET entry 1 debian)
    find_package(${package} QUIET)
    if(NOT ${package}_FOUND AND CMAKE_CROSSCOMPILING)
      # The host's Debian package cannot help a cross build.
      list(APPEND missing "${package} built for ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}")
    elseif(NOT ${package}_FOUND)
      list(APPEND missing "${package} (Debian package ${debian})")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    set(why "needs ${missing}")
  elseif(NOT why AND arg_LINKS)
    string(MAKE_C_IDENTIFIER "CONICARR_${option}_LINKS" result)
    set(CMAKE_REQUIRED_LIBRARIES ${arg_LINKS})
    set(CMAKE_REQUIRED_QUIET ON)
    string(REPLACE "\\n" "\n" source "${arg_SOURCE}")
    check_cxx_source_compiles("${source}" ${result})
    if(NOT ${result})
      list(JOIN arg_LINKS ", " targets)
      set(why "${targets} does not link with this compiler and standard library (built for another one?)")
    endif()
  endif()

  if(why)
    if(mode STREQUAL "ON")
      message(FATAL_ERROR "${what}: asked for by ${option}=ON, but ${why}")
    endif()
    message(STATUS "${what}: skipped, ${why}")
    set(${option}_BUILD FALSE PARENT_SCOPE)
    set(${option}_WHY "${why}" PARENT_SCOPE)
  else()
    message(STATUS "${what}: building")
    set(${option}_BUILD TRUE PARENT_SCOPE)
    set(${option}_WHY "" PARENT_SCOPE)
  endif()
endfunction()
