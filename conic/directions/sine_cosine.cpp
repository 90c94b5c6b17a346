#include "directions/sine_cosine.h"

#include "exact_arithmetic.h"
#include "directions/sine_cosine_kernels.h"

namespace conicarr::detail {

using namespace sine_cosine;

namespace {

CONIC_SINE_COSINE_KERNELS(, double)

}  // namespace

SineCosine sineCosine(double theta)
{
    // The nearest n: theta * 2/pi is below 6, so adding 0.5 and truncating
    // rounds it.
    const int n = static_cast<int>(theta * twoOverPi + 0.5);
    const double t = (theta - n * pio2Head) - n * pio2Tail;
    const double s = sineKernel(t);
    const double c = cosineKernel(t);
    // The quadrant, without a branch: odd ones swap the two, and the signs
    // follow n & 2 and (n + 1) & 2. A product with 1 or -1 is exact.
    const bool odd = (n & 1) != 0;
    const double sineSign = (n & 2) ? -1.0 : 1.0;
    const double cosineSign = ((n + 1) & 2) ? -1.0 : 1.0;
    return SineCosine{sineSign * (odd ? c : s), cosineSign * (odd ? s : c)};
}

}  // namespace conicarr::detail
