// Included by every file whose arithmetic decides a table cell, through
// geometry.h or directly. Each operation there must be one IEEE 754
// operation rounded to nearest in its own type: the build keeps these files
// free of contraction, fast math and x87 excess precision, and these checks
// refuse a build that is not, whatever flags arrive.
#pragma once

#include <cfloat>

#if defined(__FAST_MATH__) || defined(_M_FP_FAST)
#error "the conic tables need IEEE arithmetic; build this file without fast math (MSVC: /fp:precise)"
#endif
// On x86 the x87 unit rounds to its own 64-bit significand; only SSE2
// arithmetic rounds each double operation to double. 32-bit x86 has it only
// when asked for, and x86-64 loses it to -mno-sse2. FLT_EVAL_METHOD alone
// does not tell: some compilers report 0 for x87 code without SSE. GCC and
// Clang say it with __SSE2_MATH__, MSVC with _M_IX86_FP (x64 always has
// SSE2 there); mingw's headers define _M_IX86 for GCC too, without
// _M_IX86_FP, so each is asked only of its own compilers.
#if defined(__i386__) || defined(__x86_64__)
#if !defined(__SSE2_MATH__)
#error "the conic tables need SSE2 arithmetic on x86 (-msse2 -mfpmath=sse)"
#endif
#elif defined(_M_IX86) && (!defined(_M_IX86_FP) || _M_IX86_FP < 2)
#error "the conic tables need SSE2 arithmetic on 32-bit x86 (/arch:SSE2)"
#endif
static_assert(FLT_EVAL_METHOD == 0,
              "the conic tables need each operation rounded to its own type; "
              "on 32-bit x86 build this file with SSE2 arithmetic");
