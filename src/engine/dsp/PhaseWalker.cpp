#include "PhaseWalker.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace wobblor
{

namespace
{
// 2^e for the exponents a double's spacing can take, subnormal ones included.
double power (int e) noexcept
{
    if (e < -1022)
        return std::ldexp (1.0, e);

    const auto bits = (std::uint64_t) (e + 1023) << 52;
    double v;
    std::memcpy (&v, &bits, sizeof v);
    return v;
}
}   // namespace

int PhaseWalker::advance (double& pos, double boundary, int maxSteps) noexcept
{
    int steps = 0;

    for (;;)
    {
        steps += jump (pos, boundary, maxSteps - steps);

        if (steps == maxSteps)
            return steps;

        pos += b;
        ++steps;

        if (pos >= boundary || steps == maxSteps)
            return steps;
    }
}

int PhaseWalker::jump (double& pos, double boundary, int left) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &pos, sizeof bits);
    // The sign is part of the field: a negative pos (or a NaN) takes single samples.
    const int exponent = (int) (bits >> 52);

    if (exponent == 0 || exponent >= 0x7ff || left <= 0)
        return 0;

    if (exponent != rExponent)
        rounded (exponent);

    // On a tie an odd pos rounds the other way once; the plain step evens it.
    if (tie && (bits & 1) != 0)
        return 0;

    // Too small to move pos at all: it stays where it is for good.
    if (r == 0.0)
        return left;

    const double limit = boundary < top ? boundary : top;
    const double estimate = (limit - pos) * inverse;
    int j = estimate >= (double) left ? left : (int) estimate;

    // Only steps that land below the limit are certain to stay inside the binade.
    while (j > 0 && ! (pos + (double) j * r < limit))
        --j;

    if (j > 0)
        pos += (double) j * r;

    return j;
}

void PhaseWalker::rounded (int exponent) noexcept
{
    rExponent = exponent;
    top = power (exponent - 1022);
    const double u = power (exponent - 1075);
    const double q = b / u;
    tie = false;

    if (! (q < 4503599627370496.0))
    {
        // b is a multiple of u: no rounding at all (and usually beyond the binade).
        r = b;
        return;
    }

    const auto m = (std::int64_t) q;
    const double fraction = q - (double) m;

    if (fraction < 0.5)
        r = (double) m * u;
    else if (fraction > 0.5)
        r = (double) (m + 1) * u;
    else
    {
        tie = true;
        r = (double) ((m & 1) == 0 ? m : m + 1) * u;
    }
}

}   // namespace wobblor
