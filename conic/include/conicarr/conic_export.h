// Which declarations a shared conicarr library exports: only the public API.
// Everything else in the library is built with hidden visibility. A program
// linking the shared library on Windows defines CONICARR_SHARED (the CMake
// package and conicarr.pc do so), so that the declarations are imports.
#pragma once

#if defined(_WIN32) && defined(CONICARR_SHARED)
#if defined(CONICARR_BUILDING)
#define CONICARR_API __declspec(dllexport)
#else
#define CONICARR_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define CONICARR_API __attribute__((visibility("default")))
#else
#define CONICARR_API
#endif
