// Included by every file whose arithmetic decides a table cell. Each
// operation there must be one IEEE 754 operation rounded to nearest in its
// own type: the build keeps these files free of contraction, fast math and
// x87 excess precision, and these checks refuse a build that is not.
#pragma once

#include <cfloat>

#if defined(__FAST_MATH__) || defined(_M_FP_FAST)
#error "the conic tables need IEEE arithmetic; build this file without fast math (MSVC: /fp:precise)"
#endif
static_assert(FLT_EVAL_METHOD == 0,
              "the conic tables need each operation rounded to its own type; "
              "on 32-bit x86 build this file with SSE2 arithmetic");
