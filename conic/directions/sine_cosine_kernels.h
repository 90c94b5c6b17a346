// The sweep's sine and cosine, shared by sineCosine and the AVX2 direction table:
// theta is reduced to t = theta - n pi/2, |t| <= pi/4, with pi/2
// split in two (Cody and Waite): pio2Head has 33 significant bits, so
// n * pio2Head is exact for n <= 5 and theta - n * pio2Head is exact too
// (Sterbenz); less n * pio2Tail, t is within half an ulp of its rounding
// plus n times pio2Tail's own error (2^-87): near the axes, where t is as
// small as 1.8e-9, within 2e-25 of the true value, far inside the 1e-18
// the tables allow there. Then fdlibm's minimax polynomials for sin t and
// cos t on [-pi/4, pi/4], the cosine summed as 1 - t^2/2 with that sum's
// rounding error carried, and the quadrant of n placing them.
//
// The polynomials' coefficients and their evaluation are fdlibm's
// (k_sin.c, k_cos.c), whose notice follows, as its terms ask; NOTICE at the
// top of the tree carries it too.
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================

#pragma once

#include <cstdint>

#include "bit_cast.h"

namespace conicarr::detail::sine_cosine {

constexpr double twoOverPi = 6.36619772367581382433e-01;  // 0x3FE45F306DC9C883
constexpr double pio2Head = 1.57079632673412561417e+00;   // 0x3FF921FB54400000, the first 33 bits of pi/2
constexpr double pio2Tail = 6.07710050650619224932e-11;   // 0x3DD0B4611A626331, pi/2 - pio2Head

constexpr double S1 = -1.66666666666666324348e-01;  // 0xBFC5555555555549
constexpr double S2 = 8.33333333332248946124e-03;   // 0x3F8111111110F8A6
constexpr double S3 = -1.98412698298579493134e-04;  // 0xBF2A01A019C161D5
constexpr double S4 = 2.75573137070700676789e-06;   // 0x3EC71DE357B1FE7D
constexpr double S5 = -2.50507602534068634195e-08;  // 0xBE5AE5E68A2B9CEB
constexpr double S6 = 1.58969099521155010221e-10;   // 0x3DE5D93A5ACFD57C

constexpr double C1 = 4.16666666666666019037e-02;   // 0x3FA555555555554C
constexpr double C2 = -1.38888888888741095749e-03;  // 0xBF56C16C16C15177
constexpr double C3 = 2.48015872894767294178e-05;   // 0x3EFA01A019CB1590
constexpr double C4 = -2.75573143513906633035e-07;  // 0xBE927E4F809C52AD
constexpr double C5 = 2.08757232129817482790e-09;   // 0x3E21EE9EBDB4B1C4
constexpr double C6 = -1.13596475577881948265e-11;  // 0xBDA8FAE9BE8838D4

static_assert(bitCast<std::uint64_t>(twoOverPi) == 0x3FE45F306DC9C883);
static_assert(bitCast<std::uint64_t>(pio2Head) == 0x3FF921FB54400000);
static_assert(bitCast<std::uint64_t>(pio2Tail) == 0x3DD0B4611A626331);
static_assert(bitCast<std::uint64_t>(S1) == 0xBFC5555555555549);
static_assert(bitCast<std::uint64_t>(S2) == 0x3F8111111110F8A6);
static_assert(bitCast<std::uint64_t>(S3) == 0xBF2A01A019C161D5);
static_assert(bitCast<std::uint64_t>(S4) == 0x3EC71DE357B1FE7D);
static_assert(bitCast<std::uint64_t>(S5) == 0xBE5AE5E68A2B9CEB);
static_assert(bitCast<std::uint64_t>(S6) == 0x3DE5D93A5ACFD57C);
static_assert(bitCast<std::uint64_t>(C1) == 0x3FA555555555554C);
static_assert(bitCast<std::uint64_t>(C2) == 0xBF56C16C16C15177);
static_assert(bitCast<std::uint64_t>(C3) == 0x3EFA01A019CB1590);
static_assert(bitCast<std::uint64_t>(C4) == 0xBE927E4F809C52AD);
static_assert(bitCast<std::uint64_t>(C5) == 0x3E21EE9EBDB4B1C4);
static_assert(bitCast<std::uint64_t>(C6) == 0xBDA8FAE9BE8838D4);

// The polynomials, written once for any T with + and * on doubles: a
// double, or a vector of them, where each lane takes exactly the operations
// a double does, in the same order, so that both give the same bits.
// CONIC_SINE_COSINE_KERNELS(attributes, T) defines sineKernel and
// cosineKernel for T in the file that uses them, with the attributes (a
// vector unit's target) their instructions need.
#define CONIC_SINE_COSINE_KERNELS(ATTRIBUTES, T)                                     \
    ATTRIBUTES inline T sineKernel(T t)                                              \
    {                                                                                \
        const T z = t * t;                                                           \
        const T w = z * z;                                                           \
        const T r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);                  \
        return t + z * t * (S1 + z * r);                                             \
    }                                                                                \
    ATTRIBUTES inline T cosineKernel(T t)                                            \
    {                                                                                \
        const T z = t * t;                                                           \
        const T w = z * z;                                                           \
        const T r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6)); \
        const T hz = 0.5 * z;                                                        \
        const T head = 1.0 - hz;                                                     \
        return head + (((1.0 - head) - hz) + z * r);                                 \
    }

}  // namespace conicarr::detail::sine_cosine
