# Libraries and packages for a cross build only from the target's own tree
# (sysroot): the host's libpng or GoogleTest would not link. A package
# installed for the target outside it, named by CMAKE_PREFIX_PATH, is found
# where it lies.
set(CMAKE_FIND_ROOT_PATH ${sysroot} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
