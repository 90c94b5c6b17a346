// The library's version, the project's own (the build checks that the two
// agree). The major version changes with every change that breaks source
// or binary compatibility: 2.0 put the API in namespace conicarr and changed
// what the array file's functions return.
#pragma once

#define CONICARR_VERSION_MAJOR 2
#define CONICARR_VERSION_MINOR 0
#define CONICARR_VERSION_PATCH 0
