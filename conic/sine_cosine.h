// Sine and cosine of the sweep's direction angles, 0 to 2 pi, without the
// C library: the sweep then needs nothing of libm, whose loading is a good
// part of a run's start-up, and its values do not hang on which libm a host
// has. Within 1 ulp of the correctly rounded values on the angles the sweep
// takes (tests/sine_cosine_test.cpp measures it against the C library);
// the tables tolerate 32 (tests/sine_margin_test.cpp).
#pragma once

namespace conicarr {

struct SineCosine {
    double sine, cosine;
};

// For 0 <= theta < 8.
SineCosine sineCosine(double theta);

}  // namespace conicarr
