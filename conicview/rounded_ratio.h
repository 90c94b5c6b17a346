// The colours' arithmetic, in whole numbers: the same bytes on every host,
// where floating point would round some channels the other way under the
// excess precision of 32-bit x86's x87 unit.
#pragma once

// The nearest whole number to numerator / denominator, a half rounded up;
// numerator at least 0, denominator above 0.
constexpr int roundedRatio(int numerator, int denominator)
{
    return (2 * numerator + denominator) / (2 * denominator);
}
