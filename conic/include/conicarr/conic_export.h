// Which declarations a shared conicarr library exports: only the public API.
// Everything else in the library is built with hidden visibility. A program
// linking the shared library defines CONICARR_SHARED (the CMake package and
// conicarr.pc do so), so that on Windows the declarations are imports. A
// static library marks nothing: linked into a user's shared library, its
// names stay as hidden as the user's own.
#pragma once

#if defined(CONICARR_SHARED)
#if defined(_WIN32)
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
#else
#define CONICARR_API
#endif
