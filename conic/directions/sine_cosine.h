// Sine and cosine of the sweep's direction angles, 0 to 2 pi, without the
// C library: the sweep then needs nothing of libm, whose loading is a good
// part of a run's start-up, and its values do not hang on which libm a host
// has. Within 1 ulp of glibc's sin and cos on every angle the sweep takes
// and on a million others from 0 to 2 pi (tests/sine_cosine_test.cpp); the
// tables tolerate 32 (tests/sine_margin_test.cpp).
#pragma once

namespace conicarr::detail {

struct SineCosine {
    double sine, cosine;
};

// For 0 <= theta < 8.
SineCosine sineCosine(double theta);

}  // namespace conicarr::detail
